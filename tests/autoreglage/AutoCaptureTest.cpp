// The auto-adjust capture: how the audio thread's blocks are kept (silence skipped, mono spread,
// the last block cut at the capacity) and how a preparation sizes or ends it.
#include "helpers/AutoFixture.h"

#include <cmath>

// Drives one capture from click to analysis: a test calls listenAt, hands blocks to
// controller.capturer, then calls endListeningAndAnalyse and reads in `heard` what the analysis
// received. The order matters, because blocks that arrive outside a listening are not kept.
class AutoCapture : public AutoFixture
{
protected:
    /** Starts a listening at `rate` with an analysis that records what it gets. */
    void listenAt (double rate = lowRate, int inputChannels = 2)
    {
        // The preparation and the analysis must both be in place before the click, or the click
        // ends in Echec instead of Ecoute.
        prepare (rate, inputChannels);
        installRecordingAnalysis();
        // A test that loops over cases comes back here with the previous case's result still
        // applied.
        if (state() == Auto::Applique)
            click(); // a click from Applique undoes; the next one listens
        click();
        ASSERT_EQ (state(), Auto::Ecoute);
    }

    /** Ends the listening by the 25 s limit and waits for the analysis of what was captured. */
    void endListeningAndAnalyse()
    {
        // nowMs is the clock the controller reads, so moving it reaches the limit without waiting.
        // At least two seconds of sound must have been captured by then, otherwise the tick gives
        // Echec and the assertion below stops this helper.
        nowMs += 25000.0;
        tick();
        ASSERT_EQ (state(), Auto::Calcul) << "expected the analysis to start, state is " << stateName (state());
        tickUntilAnalysisEnds();
    }

    // Sample i of channel c is start + 0.25 × c + step × i, so a shifted sample or a swapped
    // channel shows up as a wrong value. With start 0.1 and step 0.0001, sample 999 of channel 1
    // is 0.1 + 0.25 + 0.0999 = 0.4499.
    static juce::AudioBuffer<float> ramp (int channels, int samples, float start, float step)
    {
        juce::AudioBuffer<float> block (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                block.setSample (c, i, start + (float) c * 0.25f + step * (float) i);
        return block;
    }
};

TEST_F (AutoCapture, capacityIsSixSecondsRoundedUp)
{
    // The fractional rate tells rounding up from truncation: 44100.7 × 6 = 264604.2, which must
    // give 264605.
    const std::pair<double, int> cases[] = { { 48000.0, 288000 }, { 44100.0, 264600 }, { 44100.7, 264605 }, { 96000.0, 576000 } };

    for (const auto& [rate, capacity] : cases)
    {
        prepare (rate, 2);
        EXPECT_EQ (controller.lireCapacite(), capacity) << "samples at " << rate << " Hz";
    }
}

TEST_F (AutoCapture, captureChannelsFollowTheInputClampedToOneOrTwo)
{
    struct Case
    {
        int inputChannels, blockChannels, expectedChannels;
    };
    // The capture's channel count comes from the preparation, not from the blocks: 0 is raised to
    // 1 and 8 lowered to 2. In the third case a stereo block meets a mono capture, and its left
    // channel alone is kept, with no mix of the two.
    const Case cases[] = { { 2, 1, 2 }, { 2, 2, 2 }, { 1, 2, 1 }, { 0, 1, 1 }, { 8, 2, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.inputChannels << " input channels, blocks of " << c.blockChannels);
        listenAt (lowRate, c.inputChannels);
        const auto block = ramp (c.blockChannels, 2000, 0.1f, 1e-4f);
        controller.capturer (block);
        endListeningAndAnalyse();

        ASSERT_EQ (heard.getNumChannels(), c.expectedChannels);
        ASSERT_EQ (heard.getNumSamples(), 2000);
        for (int j = 0; j < c.expectedChannels; ++j)
        {
            // A mono input fills both channels of a stereo capture.
            const int source = std::min (j, c.blockChannels - 1);
            // Steps of 499 look at samples 0, 499, 998, 1497 and 1996, which is enough to notice
            // an offset on a ramp that does not repeat a value.
            for (int i = 0; i < 2000; i += 499)
                EXPECT_EQ (heard.getSample (j, i), block.getSample (source, i)) << "capture channel " << j << ", sample " << i;
        }
    }
}

TEST_F (AutoCapture, blocksBelowTheSilenceThresholdAreSkipped)
{
    const float threshold = 0.001f;
    // The nearest float under the threshold, so that the first two cases prove the comparison
    // keeps a block whose peak is exactly 0.001.
    const float justBelow = std::nextafter (threshold, 0.0f);

    struct Case
    {
        const char* name;
        float left, right;
        bool kept;
    };
    // The level is an absolute value taken over both channels, so a negative peak or a single loud
    // channel keeps the block. Non-finite samples count for nothing in it: alone they make a
    // silent block, yet they do not hide a valid 0.001 beside them.
    const Case cases[] = {
        { "exactly 0.001", threshold, threshold, true },
        { "just below 0.001", justBelow, justBelow, false },
        { "exactly -0.001", -threshold, 0.0f, true },
        { "0.001 on the right channel only", 0.0f, threshold, true },
        { "digital silence", 0.0f, 0.0f, false },
        { "NaN and nothing else", std::nanf (""), 0.0f, false },
        { "infinities and nothing else", INFINITY, -INFINITY, false },
        { "NaN beside 0.001", std::nanf (""), threshold, true },
    };

    listenAt();
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        block.setSample (0, 100, c.left); // one sample decides the block's magnitude
        block.setSample (1, 200, c.right);

        // The listening is started once for all the cases and the position keeps growing, so each
        // case is judged by the difference it makes.
        const int before = controller.lirePosition();
        controller.capturer (block);
        EXPECT_EQ (controller.lirePosition() - before, c.kept ? 256 : 0) << c.name << ": samples captured";
    }

    // In JUCE, setSample removes the buffer's cleared mark even when it writes a zero, so the
    // digital silence case above is a block of plain zeros. This buffer keeps its mark.
    juce::AudioBuffer<float> cleared (2, 256);
    cleared.clear();
    const int before = controller.lirePosition();
    controller.capturer (cleared);
    EXPECT_EQ (controller.lirePosition(), before) << "a block marked clear is silence";
}

TEST_F (AutoCapture, silentBlocksAreLeftOutAndTheRestJoinedEndToEnd)
{
    listenAt();
    const auto first = ramp (2, 1000, 0.1f, 1e-4f);
    const auto second = ramp (2, 1000, -0.3f, 1e-4f);
    juce::AudioBuffer<float> silence (2, 700);
    silence.clear();

    controller.capturer (first);
    controller.capturer (silence);
    controller.capturer (second);
    endListeningAndAnalyse();

    // 1000 + 1000 samples, without the 700 silent ones. The checks that follow sit on both sides
    // of the join, at 999 and 1000, and on the very last sample.
    ASSERT_EQ (heard.getNumSamples(), 2000);
    EXPECT_EQ (heard.getSample (1, 999), first.getSample (1, 999));
    EXPECT_EQ (heard.getSample (0, 1000), second.getSample (0, 0)) << "the second block should follow the first directly";
    EXPECT_EQ (heard.getSample (1, 1999), second.getSample (1, 999));
}

TEST_F (AutoCapture, nonFiniteSamplesAreCapturedAsSilence)
{
    listenAt();
    auto block = ramp (2, 2500, 0.1f, 1e-4f);
    // The rest of the ramp is well above the silence threshold, so the block is kept and the bad
    // samples have to be replaced one by one.
    block.setSample (0, 10, std::nanf (""));
    block.setSample (1, 20, INFINITY);
    block.setSample (0, 30, -INFINITY);
    controller.capturer (block);
    endListeningAndAnalyse();

    ASSERT_EQ (heard.getNumSamples(), 2500);
    EXPECT_EQ (heard.getSample (0, 10), 0.0f);
    EXPECT_EQ (heard.getSample (1, 20), 0.0f);
    EXPECT_EQ (heard.getSample (0, 30), 0.0f);
    EXPECT_EQ (heard.getSample (1, 10), block.getSample (1, 10)) << "the other channel keeps its sample";
    EXPECT_EQ (heard.getSample (0, 11), block.getSample (0, 11));
}

TEST_F (AutoCapture, lastBlockIsCutAtTheCapacityAndEndsTheCapture)
{
    listenAt();
    play (lowCapacity - 100);
    ASSERT_EQ (controller.lirePosition(), lowCapacity - 100);

    const auto last = ramp (2, 512, 0.2f, 1e-4f);
    controller.capturer (last);
    EXPECT_EQ (controller.lirePosition(), lowCapacity) << "only the 100 free samples should be written";

    play (512);
    EXPECT_EQ (controller.lirePosition(), lowCapacity);

    tick(); // full: no need to wait for the 25 s limit
    ASSERT_EQ (state(), Auto::Calcul);
    tickUntilAnalysisEnds();
    ASSERT_EQ (heard.getNumSamples(), lowCapacity);
    // Sample lowCapacity - 101 is the last one written by play. The 100 after it are samples 0 to
    // 99 of the last block, whose other 412 are dropped.
    EXPECT_EQ (heard.getSample (0, lowCapacity - 101), 0.5f);
    EXPECT_EQ (heard.getSample (0, lowCapacity - 100), last.getSample (0, 0));
    EXPECT_EQ (heard.getSample (1, lowCapacity - 1), last.getSample (1, 99));
}

// A host may prepare again while the user listens; only a change of rate or size ends the capture.
TEST_F (AutoCapture, preparingAgainKeepsTheCaptureUnlessRateOrSizeChanges)
{
    struct Case
    {
        double rate;
        int inputChannels;
        bool kept;
    };
    // At 48 kHz, 47999.9 Hz gives the same capacity (ceil of 287999.4); 47999 Hz does not.
    const Case cases[] = { { 48000.0, 2, true }, { 47999.9, 2, true }, { 47999.0, 2, false }, { 48000.0, 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "prepared again at " << c.rate << " Hz, " << c.inputChannels << " channels");
        // Each case gets its own controller, so a capture ended by one case cannot influence the
        // next.
        Auto fresh;
        fresh.horloge = [this] { return nowMs; };
        fresh.analyse = [] (const juce::AudioBuffer<float>&, double) { return Resultat {}; };
        fresh.dimensionnerCapture (48000.0, 2);
        fresh.clic (processor.parametres);

        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        // One loud sample is enough for all 512 to be captured, since silence is judged on the
        // whole block.
        block.setSample (0, 0, 0.5f);
        fresh.capturer (block);

        fresh.dimensionnerCapture (c.rate, c.inputChannels);
        fresh.capturer (block);
        // A kept capture holds 512 samples from before the second preparation and 512 from after
        // it. An ended one is emptied, and it also ignores the block that comes afterwards.
        EXPECT_EQ (fresh.lirePosition(), c.kept ? 1024 : 0) << "samples captured";

        if (! c.kept)
        {
            // With nothing left in the capture, reaching the time limit gives the same failure as
            // a listening during which nothing played.
            nowMs += 25000.0;
            fresh.timerCallback();
            EXPECT_EQ (fresh.lireEtat(), Auto::Echec);
            EXPECT_EQ (fresh.lireMessage(),
                       texteUtf8 ("Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto."));
        }
    }
}
