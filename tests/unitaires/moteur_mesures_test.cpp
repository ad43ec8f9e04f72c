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
double dB (double gain) { return 20.0 * std::log10 (gain); }

Reglages reglages (float entree, float plafond, float caractere, float douceur)
{
    Reglages r;
    r.entree = entree;
    r.plafond = plafond;
    r.caractere = caractere;
    r.douceur = douceur;
    return r;
}

/** A ghost over: samples at ±0.707 and peaks at 1 between them. */
Signal rafaleFantome (double duree) { return Signaux::sinusEntreEchantillons (48000.0, duree, 1); }

/** A plain over: the same sine with its samples on the peaks. */
Signal rafaleEchantillon (double duree) { return Signaux::sinus (48000.0, duree, 1, 12000.0, 1.0); }

struct Compte
{
    int depassements, fantomes;
    bool operator== (const Compte& o) const { return depassements == o.depassements && fantomes == o.fantomes; }
};

std::ostream& operator<< (std::ostream& os, const Compte& c) { return os << c.depassements << " overs, " << c.fantomes << " ghosts"; }

Compte compter (const Mesures& m) { return { m.depassements.load(), m.picsFantomes.load() }; }

/** Feeds one over detector a sequence of (oversampled peak, sample peak) at a unit ceiling. */
struct Detecteur
{
    Mesures mesures;
    DetecteurDepassements detecteur;
    Detecteur() { detecteur.preparer (48000.0); }

    void suivre (float crete, float echantillon, int fois = 1)
    {
        for (int i = 0; i < fois; ++i)
            detecteur.suivre (crete, echantillon, 1.0f, mesures);
    }
};
}

TEST (MoteurMeters, levelsShowTheLargestValueSinceTheLastRead)
{
    struct Row { const char* meter; std::atomic<float> Mesures::*field; bool linear; Reglages r; double expectedDb; };
    const Row rows[] = {
        { "IN", &Mesures::creteEntree, true, reglages (6.0f, -1.0f, 100.0f, 30.0f), 6.0 },
        { "OUT", &Mesures::creteSortie, true, reglages (0.0f, -1.0f, 100.0f, 30.0f), -1.03 },
        { "CLIP", &Mesures::clipDb, false, reglages (0.0f, -1.0f, 0.0f, 0.0f), 1.0 },
        { "LIMIT", &Mesures::limitDb, false, reglages (0.0f, -1.0f, 100.0f, 30.0f), 1.03 },
    };
    for (const auto& row : rows)
    {
        Moteur moteur;
        moteur.preparer (48000.0, 512, 1);
        Signal signal = rafaleFantome (0.2); // true peak 0 dBTP
        traiterSignal (moteur, signal, row.r);

        // Quieter blocks after the loud ones do not lower what the reader has not taken yet.
        Signal calme = Signaux::sinus (48000.0, 0.1, 1, 1000.0, 0.01);
        traiterSignal (moteur, calme, row.r);

        const float lu = Mesures::prendre (moteur.mesures.*row.field);
        const double luDb = row.linear ? dB (lu) : lu;
        EXPECT_NEAR (luDb, row.expectedDb, 0.1) << row.meter << " read " << luDb << " dB";
        EXPECT_EQ (Mesures::prendre (moteur.mesures.*row.field), 0.0f) << row.meter << " restarts from 0 after a read";
    }
}

TEST (MoteurMeters, aReadRacingThePublicationNeverLosesTheLatestMaximum)
{
    std::atomic<float> niveau { 0.0f };
    constexpr int n = 200000;
    float plusGrandLu = 0.0f;
    std::atomic<bool> fini { false };
    std::thread lecteur ([&]
                         {
                             while (! fini.load())
                                 plusGrandLu = std::max (plusGrandLu, Mesures::prendre (niveau));
                         });
    for (int i = 1; i <= n; ++i)
        Mesures::eleverAu (niveau, (float) i);
    fini = true;
    lecteur.join();
    plusGrandLu = std::max (plusGrandLu, Mesures::prendre (niveau));
    EXPECT_EQ (plusGrandLu, (float) n);
}

TEST (MoteurCounters, ghostAndPlainOversOnTheEngine)
{
    struct Row { const char* name; Signal (*burst) (double); Compte expected; };
    for (const Row row : { Row { "ghost", rafaleFantome, { 1, 1 } }, Row { "plain sample over", rafaleEchantillon, { 1, 0 } } })
    {
        Moteur moteur;
        moteur.preparer (48000.0, 512, 1);
        Signal signal = row.burst (0.05);
        Signaux::ajouterSilence (signal, 4800);
        traiterSignal (moteur, signal, reglages (0.0f, -1.0f, 50.0f, 30.0f));
        EXPECT_EQ (compter (moteur.mesures), row.expected) << row.name;

        // The same burst 100 ms later is a second event.
        Signal encore = row.burst (0.05);
        traiterSignal (moteur, encore, reglages (0.0f, -1.0f, 50.0f, 30.0f));
        EXPECT_EQ (compter (moteur.mesures), (Compte { 2, 2 * row.expected.fantomes })) << row.name;
    }
}

TEST (MoteurCounters, overThresholdGapsAndGhostsOfTheDetector)
{
    const float seuil = 1.0001f;
    const float audessus = std::nextafter (seuil, 2.0f);
    struct Row { const char* name; void (*feed) (Detecteur&, float, float); Compte expected; };
    const Row rows[] = {
        { "peak exactly at the threshold", [] (Detecteur& d, float s, float) { d.suivre (s, 0.0f, 10); }, { 0, 0 } },
        { "peak just over it", [] (Detecteur& d, float, float a) { d.suivre (a, 0.0f); }, { 1, 1 } },
        { "sample exactly at the threshold", [] (Detecteur& d, float s, float a) { d.suivre (a, s); }, { 1, 1 } },
        { "sample over", [] (Detecteur& d, float, float a) { d.suivre (a, a); }, { 1, 0 } },
        { "gap of 480 samples continues the event",
          [] (Detecteur& d, float, float a) { d.suivre (a, 0.0f); d.suivre (0.5f, 0.0f, 480); d.suivre (a, 0.0f); }, { 1, 1 } },
        { "gap of 481 samples ends it",
          [] (Detecteur& d, float, float a) { d.suivre (a, 0.0f); d.suivre (0.5f, 0.0f, 481); d.suivre (a, 0.0f); }, { 2, 2 } },
        { "sample over inside a gap is part of the event",
          [] (Detecteur& d, float, float a) { d.suivre (a, 0.0f); d.suivre (0.5f, 0.0f, 100); d.suivre (0.5f, a); }, { 1, 0 } },
        { "sample over after the event ended counts for nothing",
          [] (Detecteur& d, float, float a) { d.suivre (a, 0.0f); d.suivre (0.5f, 0.0f, 481); d.suivre (0.5f, a); }, { 1, 1 } },
        { "one ghost and one plain event",
          [] (Detecteur& d, float, float a) { d.suivre (a, 0.0f, 50); d.suivre (0.0f, 0.0f, 481); d.suivre (a, a, 50); }, { 2, 1 } },
    };
    for (const auto& row : rows)
    {
        Detecteur d;
        row.feed (d, seuil, audessus);
        EXPECT_EQ (compter (d.mesures), row.expected) << row.name;
    }
}

TEST (MoteurCounters, aResetDuringAnEventKeepsThatEventOutOfTheNewCounts)
{
    Detecteur d;
    d.suivre (2.0f, 0.0f);
    ASSERT_EQ (compter (d.mesures), (Compte { 1, 1 }));

    d.mesures.remettreCompteursAZero();
    d.suivre (2.0f, 2.0f); // the same event turns out not to be a ghost
    EXPECT_EQ (compter (d.mesures), (Compte { 0, 0 })) << "the ghost count never goes below 0";

    d.suivre (0.0f, 0.0f, 481);
    d.suivre (2.0f, 0.0f);
    EXPECT_EQ (compter (d.mesures), (Compte { 1, 1 })) << "an event after the reset counts as usual";
    d.suivre (2.0f, 2.0f);
    EXPECT_EQ (compter (d.mesures), (Compte { 1, 0 }));
}

TEST (MoteurCounters, resetsFromAnotherThreadNeverLeaveWrongCounts)
{
    // The audio side starts an event, sees a plain sample over, ends the event, while the
    // message side resets at random moments.
    Detecteur d;
    std::atomic<bool> fini { false };
    std::atomic<int> negatifs { 0 };
    std::thread message ([&]
                         {
                             while (! fini.load())
                             {
                                 d.mesures.remettreCompteursAZero();
                                 negatifs += d.mesures.picsFantomes.load() < 0 || d.mesures.depassements.load() < 0;
                             }
                         });
    for (int i = 0; i < 20000; ++i)
    {
        d.suivre (2.0f, 0.0f);
        d.suivre (2.0f, 2.0f);
        d.suivre (0.0f, 0.0f, 481);
        ASSERT_GE (d.mesures.picsFantomes.load(), 0);
    }
    fini = true;
    message.join();

    EXPECT_EQ (negatifs.load(), 0);
    const Compte fin = compter (d.mesures);
    EXPECT_GE (fin.fantomes, 0);
    EXPECT_LE (fin.fantomes, fin.depassements) << fin;
}

TEST (MoteurCounters, preparationKeepsMetersAndCountersButEndsTheEventInProgress)
{
    Moteur moteur;
    moteur.preparer (48000.0, 512, 1);
    Signal rafale = rafaleFantome (0.05);
    traiterSignal (moteur, rafale, reglages (0.0f, -1.0f, 50.0f, 30.0f));
    ASSERT_EQ (compter (moteur.mesures), (Compte { 1, 1 }));
    const float creteEntree = moteur.mesures.creteEntree.load();

    moteur.preparer (48000.0, 512, 1);
    EXPECT_EQ (compter (moteur.mesures), (Compte { 1, 1 }));
    EXPECT_EQ (moteur.mesures.creteEntree.load(), creteEntree);

    Signal encore = rafaleFantome (0.05);
    traiterSignal (moteur, encore, reglages (0.0f, -1.0f, 50.0f, 30.0f));
    EXPECT_EQ (compter (moteur.mesures), (Compte { 2, 2 })) << "the burst right after the preparation is a new event";
}
