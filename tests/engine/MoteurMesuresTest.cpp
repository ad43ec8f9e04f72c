// The published meter values and the over / ghost-peak counters, with their resets.
#include "engine/DetecteurDepassements.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace
{

/** A ghost over: samples at ±0.707 and peaks at 1 between them. */
Signal ghostBurst (double seconds) { return signaux::sinusEntreEchantillons (48000.0, seconds, 1); }

/** A plain over: the same sine with its samples on the peaks. */
Signal plainBurst (double seconds) { return signaux::sinus (48000.0, seconds, 1, 12000.0, 1.0); }

struct Counts
{
    int overs, ghosts;
    bool operator== (const Counts& o) const { return overs == o.overs && ghosts == o.ghosts; }
};

std::ostream& operator<< (std::ostream& os, const Counts& c) { return os << c.overs << " overs, " << c.ghosts << " ghosts"; }

Counts counts (const Mesures& m) { return { m.depassements.load(), m.picsFantomes.load() }; }

/** Feeds one over detector a sequence of (oversampled peak, sample peak) at a unit ceiling. */
struct DetectorFeed
{
    Mesures meters;
    DetecteurDepassements detector;
    DetectorFeed() { detector.preparer (48000.0); }

    void feed (float peak, float samplePeak, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            detector.suivre (peak, samplePeak, 1.0f, meters);
    }
};
}

TEST (MoteurMeters, levelsShowTheLargestValueSinceTheLastRead)
{
    struct Row
    {
        const char* meter;
        std::atomic<float> Mesures::*field;
        bool linear;
        Reglages r;
        double expectedDb;
    };
    const Row rows[] = {
        { "IN", &Mesures::creteEntree, true, reglagesDe (6.0f, -1.0f, 100.0f, 30.0f), 6.0 },
        { "OUT", &Mesures::creteSortie, true, reglagesDe (0.0f, -1.0f, 100.0f, 30.0f), -1.03 },
        { "CLIP", &Mesures::clipDb, false, reglagesDe (0.0f, -1.0f, 0.0f, 0.0f), 1.0 },
        { "LIMIT", &Mesures::limitDb, false, reglagesDe (0.0f, -1.0f, 100.0f, 30.0f), 1.03 },
    };
    for (const auto& row : rows)
    {
        Moteur engine;
        engine.preparer (48000.0, tailleBlocHote, 1);
        Signal signal = ghostBurst (0.2); // true peak 0 dBTP
        traiterSignal (engine, signal, row.r);

        // Quieter blocks after the loud ones do not lower what the reader has not taken yet.
        Signal quiet = signaux::sinus (48000.0, 0.1, 1, 1000.0, 0.01);
        traiterSignal (engine, quiet, row.r);

        const float taken = Mesures::prendre (engine.mesures.*row.field);
        const double takenDb = row.linear ? dB (taken) : taken;
        EXPECT_NEAR (takenDb, row.expectedDb, 0.1) << row.meter << " read " << takenDb << " dB";
        EXPECT_EQ (Mesures::prendre (engine.mesures.*row.field), 0.0f) << row.meter << " restarts from 0 after a read";
    }
}

TEST (MoteurMeters, publicationsRacingOnTheSameLevelKeepTheLargest)
{
    // A load then store loses a value only to another store: against a reader's exchange it
    // only ever overwrites a 0. So two threads, each on its own processor so that they really
    // run at once however busy the machine is, publish 2 and 1 to the same rows of levels, row
    // by row in step; wherever they meet, a late 1 must not overwrite a 2 it had not seen.
    cpu_set_t allowed;
    ASSERT_EQ (sched_getaffinity (0, sizeof allowed, &allowed), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE && processors.size() < 2; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
            processors.push_back (cpu);
    if (processors.size() < 2)
        GTEST_SKIP() << "needs two processors";

    struct alignas (64) Level // one cache line each, so that only the two threads contend
    {
        std::atomic<float> value { 0.0f };
    };
    constexpr int rows = 1024, rowLength = 64;
    std::vector<Level> levels (rows * rowLength);
    std::atomic<int> arrived { 0 };
    const auto publish = [&] (int cpu, float v) {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        pthread_setaffinity_np (pthread_self(), sizeof one, &one);
        for (int row = 0; row < rows; ++row)
        {
            // Spinning first keeps the two in step; yielding lets a busy machine get on.
            arrived.fetch_add (1);
            for (int spins = 0; arrived.load() < 2 * (row + 1); ++spins)
                if (spins > 1000)
                    std::this_thread::yield();
            for (int i = row * rowLength; i < (row + 1) * rowLength; ++i)
                Mesures::eleverAu (levels[(size_t) i].value, v);
        }
    };
    std::thread high (publish, processors[0], 2.0f), low (publish, processors[1], 1.0f);
    high.join();
    low.join();

    const auto lost = std::count_if (levels.begin(), levels.end(), [] (const Level& l) { return l.value.load() != 2.0f; });
    EXPECT_EQ (lost, 0) << "levels left below the larger publication, out of " << levels.size();
}

TEST (MoteurCounters, ghostAndPlainOversOnTheEngine)
{
    struct Row
    {
        const char* name;
        Signal (*burst) (double);
        Counts expected;
    };
    for (const Row row : { Row { "ghost", ghostBurst, { 1, 1 } }, Row { "plain sample over", plainBurst, { 1, 0 } } })
    {
        Moteur engine;
        engine.preparer (48000.0, tailleBlocHote, 1);
        Signal signal = row.burst (0.05);
        signaux::ajouterSilence (signal, 4800);
        traiterSignal (engine, signal, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
        EXPECT_EQ (counts (engine.mesures), row.expected) << row.name;

        // The same burst 100 ms later is a second event.
        Signal again = row.burst (0.05);
        traiterSignal (engine, again, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
        EXPECT_EQ (counts (engine.mesures), (Counts { 2, 2 * row.expected.ghosts })) << row.name;
    }
}

TEST (MoteurCounters, overThresholdGapsAndGhostsOfTheDetector)
{
    const float threshold = 1.0001f;
    const float justOver = std::nextafter (threshold, 2.0f);
    struct Row
    {
        const char* name;
        void (*feed) (DetectorFeed&, float, float);
        Counts expected;
    };
    const Row rows[] = {
        { "peak exactly at the threshold", [] (DetectorFeed& d, float s, float) { d.feed (s, 0.0f, 10); }, { 0, 0 } },
        { "peak just over it", [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); }, { 1, 1 } },
        { "sample exactly at the threshold", [] (DetectorFeed& d, float s, float a) { d.feed (a, s); }, { 1, 1 } },
        { "sample over", [] (DetectorFeed& d, float, float a) { d.feed (a, a); }, { 1, 0 } },
        { "gap of 480 samples continues the event",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 480); d.feed (a, 0.0f); },
          { 1, 1 } },
        { "gap of 481 samples ends it",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 481); d.feed (a, 0.0f); },
          { 2, 2 } },
        { "sample over inside a gap is part of the event",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 100); d.feed (0.5f, a); },
          { 1, 0 } },
        { "sample over after the event ended counts for nothing",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f); d.feed (0.5f, 0.0f, 481); d.feed (0.5f, a); },
          { 1, 1 } },
        { "one ghost and one plain event",
          [] (DetectorFeed& d, float, float a) { d.feed (a, 0.0f, 50); d.feed (0.0f, 0.0f, 481); d.feed (a, a, 50); },
          { 2, 1 } },
    };
    for (const auto& row : rows)
    {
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

    d.meters.remettreCompteursAZero();
    d.feed (2.0f, 2.0f); // the same event turns out not to be a ghost
    EXPECT_EQ (counts (d.meters), (Counts { 0, 0 })) << "the ghost count never goes below 0";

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
    std::thread message ([&] {
        while (! done.load())
        {
            d.meters.remettreCompteursAZero();
            negatives += d.meters.picsFantomes.load() < 0 || d.meters.depassements.load() < 0;
        }
    });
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
    EXPECT_GE (last.ghosts, 0);
    EXPECT_LE (last.ghosts, last.overs) << last;
}

TEST (MoteurCounters, preparationKeepsMetersAndCountersButEndsTheEventInProgress)
{
    Moteur engine;
    engine.preparer (48000.0, tailleBlocHote, 1);
    Signal burst = ghostBurst (0.05);
    traiterSignal (engine, burst, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
    ASSERT_EQ (counts (engine.mesures), (Counts { 1, 1 }));
    const float creteEntree = engine.mesures.creteEntree.load();

    engine.preparer (48000.0, tailleBlocHote, 1);
    EXPECT_EQ (counts (engine.mesures), (Counts { 1, 1 }));
    EXPECT_EQ (engine.mesures.creteEntree.load(), creteEntree);

    Signal again = ghostBurst (0.05);
    traiterSignal (engine, again, reglagesDe (0.0f, -1.0f, 50.0f, 30.0f));
    EXPECT_EQ (counts (engine.mesures), (Counts { 2, 2 })) << "the burst right after the preparation is a new event";
}
