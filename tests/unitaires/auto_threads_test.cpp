// The auto-adjust controller across its threads: an audio thread appending while the message
// thread ends the listening, and a preparation on another thread while the capture is copied.
// Meant to run under the thread and address sanitizers as well.
#include "helpers/auto_fixture.h"

#include <atomic>

namespace
{
const char* const heardNothing =
    "Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto.";

/** Counts the samples of a capture that differ from the one level that was played. */
int samplesOtherThan (const juce::AudioBuffer<float>& capture, float level)
{
    int wrong = 0;
    for (int c = 0; c < capture.getNumChannels(); ++c)
        for (int i = 0; i < capture.getNumSamples(); ++i)
            wrong += capture.getSample (c, i) != level ? 1 : 0;
    return wrong;
}
}

class AutoThreads : public AutoFixture
{
};

TEST_F (AutoThreads, audioThreadAppendsWhileTheMessageThreadListensAnalysesAndUndoes)
{
    constexpr float level = 0.25f;
    prepare();
    std::atomic<int> wrongSamples { 0 };
    controller.analyse = [&] (const juce::AudioBuffer<float>& capture, double)
    {
        wrongSamples += samplesOtherThan (capture, level);
        Resultat r;
        r.reglages = { { "entree", 3.0f } };
        return r;
    };

    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), level, 64);

        while (playing)
        {
            controller.capturer (block);
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    auto waitForPosition = [this] (int samples)
    {
        for (int i = 0; i < 5000 && controller.lirePosition() < samples; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    for (int cycle = 0; cycle < 12; ++cycle)
    {
        SCOPED_TRACE (testing::Message() << "cycle " << cycle);
        click();
        ASSERT_EQ (state(), Auto::Ecoute);

        switch (cycle % 3)
        {
            case 0: // the capture fills up
                waitForPosition (lowCapacity);
                break;
            case 1: // the 25 s limit ends the listening while blocks are still being appended
                waitForPosition (2000);
                nowMs += 25000.0;
                break;
            default: // the user stops the listening mid-capture
                waitForPosition (1000);
                click();
                ASSERT_EQ (state(), Auto::Repos);
                continue;
        }

        tick();
        ASSERT_EQ (state(), Auto::Calcul);
        tickUntilAnalysisEnds();
        ASSERT_EQ (state(), Auto::Applique) << controller.lireMessage();
        click();
        ASSERT_EQ (state(), Auto::Repos);
    }

    playing = false;
    audio.join();
    EXPECT_EQ (wrongSamples.load(), 0) << "samples handed to the analysis that were not the ones played";
}

// The host may prepare the plug-in on its own thread at any moment; the copy of the capture must
// then either finish before the resize or see that nothing is left to analyse.
TEST_F (AutoThreads, preparationOnAnotherThreadDuringTheCopyNeverHandsOverAStaleCapture)
{
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        prepare (lowRate, 2);
        installRecordingAnalysis();
        if (state() == Auto::Applique)
            click();
        click();
        play (lowCapacity);
        heard.setSize (0, 0);

        std::atomic<bool> go { false };
        std::thread host ([&]
        {
            while (! go)
                std::this_thread::yield();
            controller.dimensionnerCapture (2 * lowRate, 2);
        });

        go = true;
        tick();
        host.join();

        if (state() == Auto::Ecoute) // the resize came first: the capture restarted empty
        {
            nowMs += 25000.0;
            tick();
        }

        if (state() == Auto::Calcul)
        {
            tickUntilAnalysisEnds();
            EXPECT_EQ (heard.getNumSamples(), lowCapacity);
            EXPECT_EQ (samplesOtherThan (heard, 0.5f), 0) << "samples copied from a resized capture";
        }
        else
        {
            EXPECT_EQ (state(), Auto::Echec);
            EXPECT_EQ (controller.lireMessage(), utf8 (heardNothing));
        }
    }
}
