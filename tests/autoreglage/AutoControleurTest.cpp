// The auto-adjust controller's states: clicks, timer ticks, the listening limits, the worker's
// result, and how results are applied and undone on the parameters.
#include "helpers/AutoFixture.h"
#include "helpers/GestureLog.h"

#include <memory>
#include <stdexcept>

namespace
{
// The same text covers a missing preparation and a missing analysis, so the tests separate the two
// by what they set up, not by the message.
const char* const notReady = "Auto : le plugin n'est pas encore prêt : relance la lecture.";

Resultat allFiveParameters()
{
    Resultat r;
    // clang-format off
    r.reglages = { { "entree", 6.04f }, { "plafond", -8.0f }, { "caractere", 70.4f },
                   { "inconnu", 3.0f }, { "douceur", 10.0f }, { "delta", 1.0f } };
    // clang-format on
    r.explication = texteUtf8 ("Entrée +6,0 dB, plafond −6,0 dBTP.");
    return r;
}

// Shows that a path wrote no parameter. It proves something only where the analysis result would
// have moved these values, so the tests pair it with allFiveParameters.
void expectDefaults (const OrvaneProcessor& p)
{
    const std::pair<const char*, float> defaults[] = {
        { "entree", 0.0f }, { "plafond", -1.0f }, { "caractere", 50.0f }, { "douceur", 30.0f }, { "delta", 0.0f }
    };
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ (p.parametres.getRawParameterValue (id)->load(), value) << id << " should be untouched";
}
}

// Adds nothing to the fixture, but gives these tests a suite name of their own.
class AutoController : public AutoFixture
{
};

TEST_F (AutoController, clickBeforePreparationOrWithoutAnalysisFailsAndChangesNothing)
{
    click(); // neither prepared nor given an analysis
    EXPECT_EQ (state(), Auto::Echec);
    EXPECT_EQ (controller.lireMessage(), texteUtf8 (notReady));
    EXPECT_FALSE (controller.isTimerRunning());

    installRecordingAnalysis();
    click(); // an analysis, but no preparation yet
    EXPECT_EQ (state(), Auto::Echec);
    EXPECT_EQ (controller.lireMessage(), texteUtf8 (notReady));

    // Now the opposite half is missing: the preparation is done and the analysis taken away, so
    // each condition is seen to block the click alone.
    controller.analyse = nullptr;
    prepare();
    click(); // prepared, but no analysis
    EXPECT_EQ (state(), Auto::Echec);
    EXPECT_EQ (controller.lireMessage(), texteUtf8 (notReady));
    EXPECT_FALSE (controller.isTimerRunning());
    expectDefaults (processor);
}

TEST_F (AutoController, clickWhenReadyListensFromAnEmptyCaptureWithA100msTimer)
{
    click(); // a failure first: a click from Echec listens again
    prepare();
    installRecordingAnalysis();
    play (512); // not listening yet: nothing is kept
    EXPECT_EQ (controller.lirePosition(), 0);

    click();
    EXPECT_EQ (state(), Auto::Ecoute);
    // The failure above left its text in the message, and a new listening has to clear it.
    EXPECT_EQ (controller.lireMessage(), juce::String());
    EXPECT_TRUE (controller.isTimerRunning());
    EXPECT_EQ (controller.getTimerInterval(), 100);

    play (700);
    EXPECT_EQ (controller.lirePosition(), 700);

    // The stop keeps the 700 samples in place. It is the second click, which starts the next
    // listening, that brings the position back to 0.
    click(); // stop, then listen again: nothing of the earlier capture is reused
    click();
    EXPECT_EQ (controller.lirePosition(), 0) << "a new listening must start from an empty capture";
}

TEST_F (AutoController, secondClickWhileListeningStopsAndKeepsParameters)
{
    prepare();
    // This result would change all five parameters if it were ever applied, which gives the final
    // check on the defaults its meaning.
    installRecordingAnalysis (allFiveParameters());
    click();
    play (1000);

    click();
    EXPECT_EQ (state(), Auto::Repos);
    EXPECT_EQ (controller.lireMessage(), texteUtf8 ("Auto arrêté."));
    EXPECT_FALSE (controller.isTimerRunning());

    play (512);
    EXPECT_EQ (controller.lirePosition(), 1000) << "samples were captured after the stop";
    // A late tick after the stop must neither resume the listening nor start an analysis on the
    // 1000 samples still held.
    tick();
    EXPECT_EQ (state(), Auto::Repos);
    expectDefaults (processor);
}

// The listening ends when the capture is full or 25 s after the click, and the analysis runs only
// on at least (int) (2 x rate) samples.
TEST_F (AutoController, listeningEndsAfter25SecondsAndNeedsTwoSecondsHeard)
{
    struct Case
    {
        double rate;
        int heardSamples;
        Auto::Etat expected;
    };
    // Both rates are tested on each side of the minimum. At 44100.7 Hz, 2 × rate is 88201.4,
    // truncated to 88201, so 88200 samples fail and 88201 are enough.
    const Case cases[] = {
        { 1000.0, 0, Auto::Echec },
        { 1000.0, 1999, Auto::Echec },
        { 1000.0, 2000, Auto::Calcul },
        { 44100.7, 88200, Auto::Echec },
        { 44100.7, 88201, Auto::Calcul },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.heardSamples << " samples heard");
        // In the Calcul cases this controller goes out of scope while its worker may still be
        // running, which relies on the destructor waiting for it.
        Auto fresh;
        fresh.horloge = [this] { return nowMs; };
        fresh.analyse = [] (const juce::AudioBuffer<float>&, double) { return Resultat {}; };
        fresh.dimensionnerCapture (c.rate, 2);

        // The clock starts at 5000 rather than 0, so a limit measured from the clock's origin
        // instead of from the click would end the listening too early. It is also set back for
        // each case, as the previous one left it at 30000.
        nowMs = 5000.0;
        fresh.clic (processor.parametres);
        juce::AudioBuffer<float> block (2, c.heardSamples);
        block.clear();
        // An empty block has no sample 0 to write, so the case with nothing heard skips the
        // capture altogether.
        if (c.heardSamples > 0)
        {
            block.setSample (0, 0, 0.5f);
            fresh.capturer (block);
        }
        ASSERT_EQ (fresh.lirePosition(), c.heardSamples);

        nowMs = 5000.0 + 24999.9;
        fresh.timerCallback();
        EXPECT_EQ (fresh.lireEtat(), Auto::Ecoute) << "ended before 25 s";

        nowMs = 5000.0 + 25000.0;
        fresh.timerCallback();
        EXPECT_EQ (fresh.lireEtat(), c.expected) << "got " << stateName (fresh.lireEtat());
        if (c.expected == Auto::Echec)
        {
            EXPECT_EQ (fresh.lireMessage(), texteUtf8 (heardNothing));
            EXPECT_FALSE (fresh.isTimerRunning());
        }
        else
        {
            EXPECT_TRUE (fresh.isTimerRunning()) << "the timer must keep polling for the result";
        }
    }
    expectDefaults (processor);
}

TEST_F (AutoController, fullCaptureEndsListeningAtOnceAndTheAnalysisGetsAllOfIt)
{
    prepare (48000.0, 2);
    installRecordingAnalysis();
    click();
    // Six seconds at 48 kHz are 288000 samples, so this leaves room for exactly one more. Of the
    // next block of 512, a single sample fits.
    play (287999);
    tick();
    EXPECT_EQ (state(), Auto::Ecoute) << "one sample short of six seconds";

    play (512);
    tick();
    ASSERT_EQ (state(), Auto::Calcul);
    tickUntilAnalysisEnds();
    EXPECT_EQ (heard.getNumSamples(), 288000);
    EXPECT_EQ (heard.getNumChannels(), 2);
    EXPECT_EQ (heardRate, 48000.0);
}

TEST_F (AutoController, resultIsAppliedLimitedAndSnappedAsOneGesturePerParameter)
{
    prepare();
    installRecordingAnalysis (allFiveParameters());
    listenUntilAnalysing();

    // The log is created once the analysis has started, so it holds nothing but the writes made
    // when the result is applied.
    GestureLog log (processor);
    tickUntilAnalysisEnds();

    EXPECT_EQ (state(), Auto::Applique);
    EXPECT_EQ (controller.lireMessage(), allFiveParameters().explication);
    EXPECT_FALSE (controller.isTimerRunning());
    EXPECT_NEAR (raw ("entree"), 6.0f, 1e-4f) << "dB, snapped to 0.1 dB";
    EXPECT_NEAR (raw ("plafond"), -6.0f, 1e-4f) << "dBTP, limited to the range";
    EXPECT_NEAR (raw ("caractere"), 70.0f, 1e-4f) << "%";
    EXPECT_NEAR (raw ("douceur"), 10.0f, 1e-4f) << "%";
    EXPECT_EQ (raw ("delta"), 1.0f);
    // The writes follow the order of the result's list, with one gesture per parameter and no
    // trace of the unknown id.
    EXPECT_EQ (log.events, GestureLog::oneGestureEach ({ "entree", "plafond", "caractere", "douceur", "delta" }));

    tick(); // nothing but a click leaves Applique
    EXPECT_EQ (state(), Auto::Applique);
}

TEST_F (AutoController, undoRestoresTheValuesFromJustBeforeTheApplication)
{
    prepare();
    // The blocking analysis holds the controller in Calcul until releaseAnalysis, which leaves
    // time to move parameters between the click and the application.
    installBlockingAnalysis (allFiveParameters());
    setByHand ("entree", 2.0f); // the value at the click
    listenUntilAnalysing();

    setByHand ("entree", 5.0f); // moved during the analysis: this is what the undo must restore
    setByHand ("douceur", 40.0f);
    releaseAnalysis();
    tickUntilAnalysisEnds();
    ASSERT_EQ (state(), Auto::Applique);

    setByHand ("entree", 9.0f); // a knob turned after the application
    // Created after the knob was turned, so that the log shows the undo's writes alone.
    GestureLog log (processor);
    click();

    EXPECT_EQ (state(), Auto::Repos);
    EXPECT_EQ (controller.lireMessage(), texteUtf8 ("Réglages d'avant l'Auto remis."));
    // Four values are possible here: 2.0 at the click, 5.0 just before the application, 6.0
    // applied and 9.0 set by hand afterwards. The undo must pick 5.0, so the values are saved when
    // the result is applied and a later move does not replace them.
    EXPECT_NEAR (raw ("entree"), 5.0f, 1e-4f) << "dB";
    EXPECT_NEAR (raw ("plafond"), -1.0f, 1e-4f) << "dBTP";
    EXPECT_NEAR (raw ("caractere"), 50.0f, 1e-4f) << "%";
    EXPECT_NEAR (raw ("douceur"), 40.0f, 1e-4f) << "%";
    EXPECT_EQ (raw ("delta"), 0.0f);
    EXPECT_EQ (log.events, GestureLog::oneGestureEach ({ "entree", "plafond", "caractere", "douceur", "delta" }));

    log.events.clear();
    click(); // the undone values are not remembered: the next click listens again
    EXPECT_EQ (state(), Auto::Ecoute);
    EXPECT_TRUE (log.events.isEmpty()) << "a click after the undo wrote " << log.events.joinIntoString (", ");
}

TEST_F (AutoController, clickDuringTheAnalysisIsIgnored)
{
    prepare();
    // With an analysis that could finish at once, the tick below might apply the result, and the
    // test would no longer see a click made during Calcul.
    installBlockingAnalysis (allFiveParameters());
    listenUntilAnalysing();

    click();
    tick();
    EXPECT_EQ (state(), Auto::Calcul);
    EXPECT_EQ (controller.lireMessage(), juce::String());
    EXPECT_TRUE (controller.isTimerRunning());
    expectDefaults (processor);

    releaseAnalysis();
    tickUntilAnalysisEnds();
    EXPECT_EQ (state(), Auto::Applique);
}

TEST_F (AutoController, failedOrRefusedAnalysisShowsItsTextAndLeavesParametersAlone)
{
    struct Case
    {
        const char* name;
        std::function<Resultat (const juce::AudioBuffer<float>&, double)> analysis;
        const char* expected;
    };
    // Two cases throw, one with a type outside std::exception, so the worker has to catch
    // everything. An exception leaving a thread would end the whole program.
    const Case cases[] = {
        { "throws",
          [] (const juce::AudioBuffer<float>&, double) -> Resultat { throw std::runtime_error ("boom"); },
          "Auto : le calcul a échoué." },
        { "throws a non-exception",
          [] (const juce::AudioBuffer<float>&, double) -> Resultat { throw 42; },
          "Auto : le calcul a échoué." },
        { "removed after the click", nullptr, "Auto : le calcul a échoué." },
        { "refuses",
          [] (const juce::AudioBuffer<float>&, double) {
              auto r = allFiveParameters();
              // This result carries an error and a full set of values together. The error wins: no
              // value is written, and its text is shown after "Auto : ".
              r.erreur = texteUtf8 ("la piste est déjà à −9,2 LUFS");
              return r;
          },
          "Auto : la piste est déjà à −9,2 LUFS." },
    };

    prepare();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A click needs an analysis to start listening, so a working one is installed first and
        // the case's own replaces it after the click. Otherwise the null case would stop at the
        // click with the not ready message.
        installRecordingAnalysis();
        click();
        controller.analyse = c.analysis;
        // A full capture ends the listening at the next tick, so the clock need not move.
        play (lowCapacity);
        tick();
        ASSERT_EQ (state(), Auto::Calcul);
        tickUntilAnalysisEnds();

        EXPECT_EQ (state(), Auto::Echec);
        EXPECT_EQ (controller.lireMessage(), texteUtf8 (c.expected));
        EXPECT_FALSE (controller.isTimerRunning());
        expectDefaults (processor);
    }

    installRecordingAnalysis();
    click(); // nothing to undo after a failure: the click listens again
    EXPECT_EQ (state(), Auto::Ecoute);
}

TEST_F (AutoController, destructionDuringTheAnalysisWaitsForTheWorker)
{
    // Atomic because the worker writes it while the test thread reads it. It is declared before
    // the controller, so it still exists whenever the analysis touches it, even if the test leaves
    // early.
    std::atomic<bool> analysisFinished { false };

    auto owned = std::make_unique<Auto>();
    owned->horloge = [this] { return nowMs; };
    owned->analyse = [&] (const juce::AudioBuffer<float>&, double) {
        // The pause makes it very likely that the controller is destroyed while the analysis is
        // still running. If the destructor did not wait, the flag would then still be false.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        analysisFinished = true;
        return Resultat {};
    };
    owned->dimensionnerCapture (lowRate, 2);
    owned->clic (processor.parametres);
    juce::AudioBuffer<float> block (2, lowCapacity);
    block.clear();
    block.setSample (0, 0, 0.5f);
    owned->capturer (block);
    owned->timerCallback();
    ASSERT_EQ (owned->lireEtat(), Auto::Calcul);

    owned.reset();
    EXPECT_TRUE (analysisFinished) << "the controller was destroyed while its worker still ran";
}
