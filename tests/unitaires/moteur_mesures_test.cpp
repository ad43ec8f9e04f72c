// The published meter values and the over / ghost-peak counters, with their resets.
#include "engine/DetecteurDepassements.h"
#include "helpers/Signaux.h"
#include "helpers/Traitement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Checks the values and counters of Mesures by two routes. The meter tests and two of the counter
// tests run whole bursts through the engine; the others feed DetecteurDepassements peak pairs by
// hand, which pins down its threshold, its gap length and the way a ghost is taken back. An event
// opens when the oversampled peak passes the threshold and ends after a long enough quiet stretch.
// Both counts can rise at once, and a later sample over within the same event withdraws the ghost.
// Two tests add a second thread that reads or resets while the first one publishes.
double dB (double gain) { return 20.0 * std::log10 (gain); }

/** A ghost over: samples at ±0.707 and peaks at 1 between them. */
Signal ghostBurst (double seconds) { return Signaux::sinusEntreEchantillons (48000.0, seconds, 1); }

/** A plain over: the same sine with its samples on the peaks. */
Signal plainBurst (double seconds) { return Signaux::sinus (48000.0, seconds, 1, 12000.0, 1.0); }

struct Counts
{
    int overs, ghosts;
    bool operator== (const Counts& o) const { return overs == o.overs && ghosts == o.ghosts; }
};

std::ostream& operator<< (std::ostream& os, const Counts& c) { return os << c.overs << " overs, " << c.ghosts << " ghosts"; }

// The two counters are loaded one after the other, so the pair is consistent only while no other
// thread resets them. The threaded test therefore calls this after its join.
Counts counts (const Mesures& m) { return { m.depassements.load(), m.picsFantomes.load() }; }

/** Feeds one over detector a sequence of (oversampled peak, sample peak) at a unit ceiling. */
struct DetectorFeed
{
    Mesures meters;
    DetecteurDepassements detector;
    DetectorFeed() { detector.preparer (48000.0); }

    // One call of suivre stands for one sample, so `times` is a duration in samples: 480 quiet
    // calls make a gap of 10 ms at the prepared 48 kHz. A sample peak of 0 with a high oversampled
    // peak describes a ghost.
    void feed (float peak, float samplePeak, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            detector.suivre (peak, samplePeak, 1.0f, meters);
    }
};
}

TEST (MoteurMeters, levelsShowTheLargestValueSinceTheLastRead)
{
    // The pointer to member lets one loop read four different atomics. `linear` marks the meters
    // that hold a gain and need converting; the other two already hold dB.
    struct Row { const char* meter; std::atomic<float> Mesures::*field; bool linear; Reglages r; double expectedDb; };
    // The burst peaks at 0 dBTP, so 6 dB of input shows as 6.0 on IN, and bringing it down to a -1
    // ceiling shows as about 1 dB on CLIP or LIMIT.
    const Row rows[] = {
        { "IN", &Mesures::creteEntree, true, reglagesDe (6.0f, -1.0f, 100.0f, 30.0f), 6.0 },
        { "OUT", &Mesures::creteSortie, true, reglagesDe (0.0f, -1.0f, 100.0f, 30.0f), -1.03 },
        { "CLIP", &Mesures::clipDb, false, reglagesDe (0.0f, -1.0f, 0.0f, 0.0f), 1.0 },
        { "LIMIT", &Mesures::limitDb, false, reglagesDe (0.0f, -1.0f, 100.0f, 30.0f), 1.03 },
    };
    for (const auto& row : rows)
    {
        Moteur engine;
        engine.preparer (48000.0, 512, 1);
        Signal signal = ghostBurst (0.2); // true peak 0 dBTP
        traiterSignal (engine, signal, row.r);

        // Quieter blocks after the loud ones do not lower what the reader has not taken yet.
        Signal quiet = Signaux::sinus (48000.0, 0.1, 1, 1000.0, 0.01);
        traiterSignal (engine, quiet, row.r);

        // Taking a value also sets it back to 0, so the level must be kept in a variable: a second
        // call, as two lines below, no longer returns it.
        const float taken = Mesures::prendre (engine.mesures.*row.field);
        const double takenDb = row.linear ? dB (taken) : taken;
        EXPECT_NEAR (takenDb, row.expectedDb, 0.1) << row.meter << " read " << takenDb << " dB";
        EXPECT_EQ (Mesures::prendre (engine.mesures.*row.field), 0.0f) << row.meter << " restarts from 0 after a read";
    }
}

// Each value the writer publishes must end up either in the reader's hands or still in the atomic.
// If a read and its reset were two separate steps, a maximum raised between them would be wiped
// out, and n could be lost.
TEST (MoteurMeters, aReadRacingThePublicationNeverLosesTheLatestMaximum)
{
    std::atomic<float> level { 0.0f };
    constexpr int n = 200000;
    float largestTaken = 0.0f;
    std::atomic<bool> done { false };
    std::thread reader ([&]
                         {
                             while (! done.load())
                                 largestTaken = std::max (largestTaken, Mesures::prendre (level));
                         });
    // Whole numbers up to 2^24 are exact in float, so 200000 distinct rising levels fit and the
    // final comparison can be an exact one.
    for (int i = 1; i <= n; ++i)
        Mesures::eleverAu (level, (float) i);
    done = true;
    reader.join();
    // The reader may have made its last pass before n was published, so what remains is taken once
    // more. The join beforehand makes it correct to touch the plain float largestTaken from this
    // thread.
    largestTaken = std::max (largestTaken, Mesures::prendre (level));
    EXPECT_EQ (largestTaken, (float) n);
}

TEST (MoteurCounters, ghostAndPlainOversOnTheEngine)
{
    struct Row { const char* name; Signal (*burst) (double); Counts expected; };
    for (const Row row : { Row { "ghost", ghostBurst, { 1, 1 } }, Row { "plain sample over", plainBurst, { 1, 0 } } })
    {
        Moteur engine;
        engine.preparer (48000.0, 512, 1);
        Signal signal = row.burst (0.05);
        // 4800 samples are 100 ms, well beyond the 480-sample gap that an event survives, so the
        // first event is over before the second burst begins.
        Signaux::ajouterSilence (signal, 4800);
        traiterSignal (engine, signal, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
        EXPECT_EQ (counts (engine.mesures), row.expected) << row.name;

        // The same burst 100 ms later is a second event.
        Signal again = row.burst (0.05);
        traiterSignal (engine, again, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
        // The counts add up over both bursts: the ghost row goes from 1, 1 to 2, 2 and the plain
        // row from 1, 0 to 2, 0.
        EXPECT_EQ (counts (engine.mesures), (Counts { 2, 2 * row.expected.ghosts })) << row.name;
    }
}

TEST (MoteurCounters, overThresholdGapsAndGhostsOfTheDetector)
{
    const float threshold = 1.0001f;
    // The next float above the threshold is the smallest value that can count as over, so the rows
    // tell a strict comparison from one that includes the threshold itself.
    const float justOver = std::nextafter (threshold, 2.0f);
    struct Row { const char* name; void (*feed) (DetectorFeed&, float, float); Counts expected; };
    // In each lambda `s` is the threshold and `a` the value just over it. A sample over inside a
    // gap turns 1, 1 into 1, 0 although the oversampled peak is only 0.5 there; once 481 quiet
    // samples have closed the event, the same sample changes nothing.
    const Row rows[] = {
        { "peak exactly at the threshold", [] (DetectorFeed& d, float s, float) { d.feed (s, 0.0f, 10); }, { 0, 0 } },
        { "peak just over it", [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); }, { 1, 1 } },
        { "sample exactly at the threshold", [] (DetectorFeed& d, float s, float a) { d.feed (a, s); }, { 1, 1 } },
        { "sample over", [] (DetectorFeed& d, float, float a) { d.feed (a, a); }, { 1, 0 } },
        { "gap of 480 samples continues the event",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 480); d.feed (a, 0.0f); }, { 1, 1 } },
        { "gap of 481 samples ends it",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 481); d.feed (a, 0.0f); }, { 2, 2 } },
        { "sample over inside a gap is part of the event",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 100); d.feed (0.5f, a); }, { 1, 0 } },
        { "sample over after the event ended counts for nothing",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 481); d.feed (0.5f, a); }, { 1, 1 } },
        { "one ghost and one plain event",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f, 50); d.feed (0.0f, 0.0f, 481); d.feed (a, a, 50); }, { 2, 1 } },
    };
    for (const auto& row : rows)
    {
        // A new detector for each row, so that no event left open by one row continues into the
        // next.
        DetectorFeed d;
        row.feed (d, threshold, justOver);
        EXPECT_EQ (counts (d.meters), row.expected) << row.name;
    }
}

TEST (MoteurCounters, aResetDuringAnEventKeepsThatEventOutOfTheNewCounts)
{
    DetectorFeed d;
    d.feed (2.0f, 0.0f);
    ASSERT_EQ (counts (d.meters), (Counts { 1, 1 }));

    // The reset clears the counts but leaves the detector's event open. The next feed then
    // withdraws a ghost that is no longer counted, which must not take 0 down to -1.
    d.meters.remettreCompteursAZero();
    d.feed (2.0f, 2.0f); // the same event turns out not to be a ghost
    EXPECT_EQ (counts (d.meters), (Counts { 0, 0 })) << "the ghost count never goes below 0";

    // 481 quiet samples close the event that straddled the reset, so that the next peak opens a
    // fresh one.
    d.feed (0.0f, 0.0f, 481);
    d.feed (2.0f, 0.0f);
    EXPECT_EQ (counts (d.meters), (Counts { 1, 1 })) << "an event after the reset counts as usual";
    d.feed (2.0f, 2.0f);
    EXPECT_EQ (counts (d.meters), (Counts { 1, 0 }));
}

TEST (MoteurCounters, resetsFromAnotherThreadNeverLeaveWrongCounts)
{
    // The audio side starts an event, sees a plain sample over, ends the event, while the
    // message side resets at random moments.
    DetectorFeed d;
    std::atomic<bool> done { false };
    std::atomic<int> negatives { 0 };
    std::thread message ([&]
                         {
                             while (! done.load())
                             {
                                 d.meters.remettreCompteursAZero();
                                 // Adds 1 when either counter is seen below 0, even if only for a
                                 // moment between two steps of the audio side.
                                 negatives += d.meters.picsFantomes.load() < 0 || d.meters.depassements.load() < 0;
                             }
                         });
    // Each turn goes through a whole event: a ghost is counted, withdrawn by the sample over, then
    // closed by 481 quiet samples. A reset can fall between any two of these steps.
    for (int i = 0; i < 20000; ++i)
    {
        d.feed (2.0f, 0.0f);
        d.feed (2.0f, 2.0f);
        d.feed (0.0f, 0.0f, 481);
        ASSERT_GE (d.meters.picsFantomes.load(), 0);
    }
    done = true;
    message.join();

    EXPECT_EQ (negatives.load(), 0);
    const Counts last = counts (d.meters);
    // The resets land at unpredictable moments, so no exact count can be expected, only the bounds
    // that hold wherever the last one fell.
    EXPECT_GE (last.ghosts, 0);
    EXPECT_LE (last.ghosts, last.overs) << last;
}

TEST (MoteurCounters, preparationKeepsMetersAndCountersButEndsTheEventInProgress)
{
    Moteur engine;
    engine.preparer (48000.0, 512, 1);
    Signal burst = ghostBurst (0.05);
    traiterSignal (engine, burst, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
    ASSERT_EQ (counts (engine.mesures), (Counts { 1, 1 }));
    // Read with load, since prendre would set the meter to 0 and leave nothing to compare after
    // the second preparation.
    const float creteEntree = engine.mesures.creteEntree.load();

    engine.preparer (48000.0, 512, 1);
    EXPECT_EQ (counts (engine.mesures), (Counts { 1, 1 }));
    EXPECT_EQ (engine.mesures.creteEntree.load(), creteEntree);

    // No silence is put between the two bursts, so the second count relies on the preparation
    // having closed the first event; were it still open, this burst could merely prolong it.
    Signal again = ghostBurst (0.05);
    traiterSignal (engine, again, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
    EXPECT_EQ (counts (engine.mesures), (Counts { 2, 2 })) << "the burst right after the preparation is a new event";
}
