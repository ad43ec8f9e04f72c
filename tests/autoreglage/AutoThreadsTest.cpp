// The auto-adjust controller across its threads: an audio thread appending while the message
// thread ends the listening, and a preparation on another thread while the capture is copied.
// Meant to run under the thread and address sanitizers as well.
#include "helpers/AutoFixture.h"

#include <atomic>
#include <system_error>

namespace
{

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
    controller.analyse = [&] (const juce::AudioBuffer<float>& capture, double) {
        wrongSamples += samplesOtherThan (capture, level);
        Resultat r;
        r.reglages = { { "entree", 3.0f } };
        return r;
    };

    std::atomic<bool> playing { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 64);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), level, 64);

        while (playing)
        {
            controller.capturer (block);
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    auto waitForPosition = [this] (int samples) { ASSERT_TRUE (waitUntil ([&] { return controller.lirePosition() >= samples; })); };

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
        std::thread host ([&] {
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
            EXPECT_EQ (controller.lireMessage(), texteUtf8 (heardNothing));
        }
    }
}

TEST_F (AutoThreads, aStopAndANewClickDuringOneBlockRestartTheCaptureFromZero)
{
    // The capture holds a first block; a second, long block (some hundred microseconds of
    // copying) is being appended when the user stops and clicks again. The new listening starts
    // empty, or with that whole block had the restart come first: the first block's position
    // may never survive the restart.
    constexpr int first = 100, second = 200000;
    prepare (48000.0);
    installRecordingAnalysis();
    juce::AudioBuffer<float> longBlock (2, second);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (longBlock.getWritePointer (c), 0.7f, second);

    int staleRestarts = 0, restartsDuringTheBlock = 0;
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (state() == Auto::Ecoute)
            click(); // stop what the previous attempt left listening
        click();
        play (first);

        // Both threads spin until they start together; the clicks then wait a varying moment,
        // so that over the attempts they land at every point of the block.
        std::atomic<bool> ready { false }, go { false };
        std::thread audio ([&] {
            ready.store (true);
            while (! go.load())
            {
            }
            controller.capturer (longBlock);
        });
        while (! ready.load())
        {
        }
        go.store (true);
        for (volatile int spin = 0; spin < (attempt % 20) * 500; ++spin)
        {
        }
        click(); // stop
        click(); // listen again
        audio.join();

        const int position = controller.lirePosition();
        staleRestarts += position == first + second ? 1 : 0;
        restartsDuringTheBlock += position == 0 ? 1 : 0;
    }
    EXPECT_EQ (staleRestarts, 0) << "times the new listening started at the old capture's position";
    EXPECT_GT (restartsDuringTheBlock, 0) << "no restart landed during the block: the test proves nothing";
}

TEST_F (AutoThreads, aWorkerThatCannotStartFailsWithTheCalculationText)
{
    prepare();
    installRecordingAnalysis();
    controller.lancerFil = [] (std::function<void()>) -> std::thread { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); };

    click();
    play (controller.lireCapacite());
    EXPECT_NO_THROW (tick());
    EXPECT_EQ (state(), Auto::Echec);
    EXPECT_EQ (controller.lireMessage(), texteUtf8 ("Auto : le calcul a échoué."));

    // The next click listens again, with a worker that starts.
    controller.lancerFil = [] (std::function<void()> travail) { return std::thread (std::move (travail)); };
    listenUntilAnalysing();
    tickUntilAnalysisEnds();
    EXPECT_EQ (state(), Auto::Applique);
}
