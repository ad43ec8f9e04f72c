// Preparation: oversampling stages, look-ahead and delay sizes by rate, and an engine latency
// that is exact to the sample.
#include "helpers/SondeMoteur.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST (MoteurPreparation, sizesAndLatencyAtCommonRates)
{
    // The columns are tied together. The look-ahead is 1.5 ms rounded to a sample (176400 Hz:
    // 264.6 gives 265). The minimum's window is 5 longer, the clip delay 65 longer and the latency
    // without the oversampler 129 longer. The longest gap is 10 ms. At 48000 Hz that makes 72, 77,
    // 137, 201 and 480.
    struct Row
    {
        double rate;
        int stages, lookAhead, minWindow, clipDelay, latencyWithoutOversampler, longestGap;
    };
    const Row rows[] = {
        { 44100.0, 3, 66, 71, 131, 195, 441 },
        { 48000.0, 3, 72, 77, 137, 201, 480 },
        { 88200.0, 2, 132, 137, 197, 261, 882 },
        { 96000.0, 2, 144, 149, 209, 273, 960 },
        { 176400.0, 1, 265, 270, 330, 394, 1764 },
        { 192000.0, 1, 288, 293, 353, 417, 1920 },
    };
    for (const auto& row : rows)
    {
        Moteur engine;
        engine.preparer (row.rate, tailleBlocHote, 2);
        SondeMoteur probe { engine };
        SCOPED_TRACE (row.rate);
        EXPECT_EQ (engine.nbEtages.load(), row.stages);
        EXPECT_EQ (probe.anticipation(), row.lookAhead);
        EXPECT_EQ (probe.fenetreMin(), row.minWindow);
        EXPECT_EQ (probe.retardClip(), row.clipDelay);
        // The oversampler's share varies with the number of stages, so it is taken off here and
        // checked by itself in the next test.
        EXPECT_EQ (engine.latence.load() - probe.latenceSurech(), row.latencyWithoutOversampler);
        EXPECT_EQ (probe.attenteMax(), row.longestGap);
    }
}

TEST (MoteurPreparation, oversamplerLatencySplitsIntoWholeSamplesAndSixteenths)
{
    // The oversampler's latency in host samples: 64.25 at ×8, 59.5 at ×4, 49 at ×2, 0 at ×1.
    struct Row
    {
        double rate;
        int stages, wholeSamples, sixteenths;
    };
    // The fraction is counted in sixteenths: 64.25 gives 64 and 4, 59.5 gives 59 and 8. With no
    // stage at 384000 Hz, both parts are zero.
    for (const Row& row : { Row { 48000.0, 3, 64, 4 }, Row { 96000.0, 2, 59, 8 }, Row { 192000.0, 1, 49, 0 }, Row { 384000.0, 0, 0, 0 } })
    {
        Moteur engine;
        engine.preparer (row.rate, tailleBlocHote, 1);
        SondeMoteur probe { engine };
        SCOPED_TRACE (row.rate);
        EXPECT_EQ (engine.nbEtages.load(), row.stages);
        EXPECT_EQ (probe.latenceSurech(), row.wholeSamples);
        EXPECT_EQ (probe.phaseSurech(), row.sixteenths);
        // The reported latency counts whole samples only; the sixteenths stay out of it. At 96000
        // Hz it is 144 + 129 + 59 = 332.
        EXPECT_EQ (engine.latence.load(), probe.anticipation() + 129 + row.wholeSamples);
    }
}

TEST (MoteurPreparation, stageCountsAndLookAheadAtTheEdges)
{
    struct Row
    {
        double rate;
        int stages, lookAhead;
    };
    // The stage limits include their upper end: 50000 Hz keeps three stages and 50001 Hz has two,
    // and likewise at 100000 and 200000. The look-ahead never goes under 8 samples: 1.5 ms at 4000
    // Hz would be 6. A zero or negative rate gives the same values as 48000 Hz.
    for (const Row& row : { Row { 4000.0, 3, 8 }, Row { 5000.0, 3, 8 }, Row { 50000.0, 3, 75 }, Row { 50001.0, 2, 75 },
                            Row { 100000.0, 2, 150 }, Row { 100001.0, 1, 150 }, Row { 200000.0, 1, 300 },
                            Row { 200001.0, 0, 300 }, Row { 0.0, 3, 72 }, Row { -44100.0, 3, 72 } })
    {
        Moteur engine;
        engine.preparer (row.rate, tailleBlocHote, 2);
        SCOPED_TRACE (row.rate);
        EXPECT_EQ (engine.nbEtages.load(), row.stages);
        EXPECT_EQ (SondeMoteur { engine }.anticipation(), row.lookAhead);
    }
}

TEST (MoteurPreparation, blockSizeAndChannelCountAreBroughtIntoRange)
{
    Moteur engine;
    // Before preparation the getters already return usable defaults, so only estPrepare tells the
    // two states apart.
    EXPECT_FALSE (engine.estPrepare());
    EXPECT_EQ (engine.getTailleBlocMax(), 512);
    EXPECT_EQ (engine.getNbCanaux(), 2);
    EXPECT_EQ (engine.getTauxEchantillonnage(), 48000.0);

    // Each argument is out of range: a rate of 0 becomes 48000, a block of 16 is raised to 32 and
    // five channels come down to two.
    engine.preparer (0.0, 16, 5);
    EXPECT_TRUE (engine.estPrepare());
    EXPECT_EQ (engine.getTailleBlocMax(), 32);
    EXPECT_EQ (engine.getNbCanaux(), 2);
    EXPECT_EQ (engine.getTauxEchantillonnage(), 48000.0);

    // Preparing the same engine again replaces the earlier values. A block of 4096 is kept as it
    // is, and zero channels become one.
    engine.preparer (44100.0, 4096, 0);
    EXPECT_EQ (engine.getTailleBlocMax(), 4096);
    EXPECT_EQ (engine.getNbCanaux(), 1);
}

TEST (MoteurPreparation, unpreparedEngineLeavesAudioUntouched)
{
    Moteur engine;
    Signal signal = signaux::sinus (48000.0, 0.01, 1, 1000.0, 2.0);
    // Processing works in place, so a copy is kept. Exact equality rules out a delay or silence as
    // well as a change of gain.
    const Signal original = signal;
    traiterBloc (engine, signal, 0, 256, Reglages {});
    EXPECT_EQ (signal, original);
}

TEST (MoteurLatency, untouchedImpulseComesOutExactlyLatencySamplesLate)
{
    // These rates cover every stage count from three down to none, so the latency is checked with
    // and without an oversampler.
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        Moteur engine;
        engine.preparer (rate, tailleBlocHote, 1);
        const int latency = engine.latence.load();
        const int position = 1000;

        // The 1000 samples after the expected peak leave room for an impulse that comes late, and
        // keep both of the peak's neighbours inside the buffer.
        Signal signal (1, std::vector<float> ((size_t) (position + latency + 1000), 0.0f));
        signal[0][position] = 0.25f; // far under the ceiling: nothing is clipped or limited
        Reglages r;
        r.plafond = 0.0f;
        traiterSignal (engine, signal, r);

        const auto& output = signal[0];
        // Compares magnitudes, so a negative peak would be found too. At 48000 Hz the latency is
        // 72 + 129 + 64 = 265, which puts the peak at sample 1265.
        const int peak = (int) (std::max_element (output.begin(), output.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                - output.begin());
        EXPECT_EQ (peak - position, latency) << "at " << rate << " Hz the impulse came out " << peak - position
                                             << " samples late, " << latency << " expected";
        // Whole-sample alignment leaves the response symmetric about its peak.
        EXPECT_NEAR (output[(size_t) peak - 1], output[(size_t) peak + 1], 0.002f) << rate << " Hz";
        // Confirms that the limiter stayed at rest, so the position measured is that of the delays
        // alone.
        EXPECT_EQ (SondeMoteur { engine }.gainLimiteur(), 1.0f) << rate << " Hz";
    }
}

// Only the first D + 65 samples are exactly silent: from there on the output filter's
// (linear-phase) pre-ringing of the first loud samples arrives ahead of them.
TEST (MoteurLatency, outputIsSilentUntilTheFirstSampleReachesTheOutputFilter)
{
    for (bool delta : { false, true })
    {
        Moteur engine;
        engine.preparer (48000.0, tailleBlocHote, 2);
        Signal signal = signaux::programmeDense (48000.0, 0.05, 2);
        Reglages r;
        r.entree = 12.0f;
        r.delta = delta;
        traiterSignal (engine, signal, r);
        // At 48000 Hz this is 72 + 65 = 137 samples, well short of the full latency of 265.
        const int silence = SondeMoteur { engine }.retardClip();
        for (const auto& channel : signal)
        {
            // The comparison with zero is exact, so even a tiny value leaking out early fails. An
            // output silent throughout fails too, as the search then ends at the channel's length.
            const auto firstNonZero = std::find_if (channel.begin(), channel.end(), [] (float x) { return x != 0.0f; });
            EXPECT_EQ (firstNonZero - channel.begin(), silence) << "first non-zero output sample, delta " << delta;
        }
    }
}
