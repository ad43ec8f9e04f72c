// The limiter's release, run to its end: the gain back at exactly 1 and nothing of a burst left,
// in the engine and in its gain follower.
#include "engine/SuiviGain.h"
#include "helpers/SondeMoteur.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST (MoteurRelease, onceReleasedTheEngineNullsAgainstOneThatNeverLimited)
{
    // A loud burst, then quiet material far under the clipper's knee; beside it, a fresh engine
    // that got silence in place of the burst. Once the release is over the two must agree to
    // the bit: the gain back at exactly 1, nothing of the burst left anywhere.
    const Reglages r = reglagesDe (12.0f, -1.0f, 50.0f, 30.0f);
    for (double taux : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Signal salve = signaux::programmeDense (taux, 0.25, 2);
        Signal calme = signaux::sinus (taux, 4.0, 2, 441.0, 0.01);
        Signal avecSalve = salve, sansSalve = salve;
        for (int c = 0; c < 2; ++c)
        {
            std::fill (sansSalve[(size_t) c].begin(), sansSalve[(size_t) c].end(), 0.0f);
            avecSalve[(size_t) c].insert (avecSalve[(size_t) c].end(), calme[(size_t) c].begin(), calme[(size_t) c].end());
            sansSalve[(size_t) c].insert (sansSalve[(size_t) c].end(), calme[(size_t) c].begin(), calme[(size_t) c].end());
        }

        Moteur limite, jamais;
        limite.preparer (taux, tailleBlocHote, 2);
        jamais.preparer (taux, tailleBlocHote, 2);
        traiterSignal (limite, avecSalve, r);
        traiterSignal (jamais, sansSalve, r);

        EXPECT_LT (*std::min_element (avecSalve[0].begin(), avecSalve[0].begin() + (long) salve[0].size()), -0.5f) << "the burst was loud";
        EXPECT_EQ (SondeMoteur { limite }.gainLimiteur(), 1.0f) << taux << " Hz";
        // The last 1.5 s, from 2.75 s after the burst.
        const auto debut = avecSalve[0].size() - (size_t) (1.5 * taux);
        size_t differents = 0;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = debut; i < avecSalve[c].size(); ++i)
                differents += avecSalve[c][i] != sansSalve[c][i];
        EXPECT_EQ (differents, 0u) << "samples that differ, at " << taux << " Hz";
    }
}

TEST (SuiviGainRelease, endsAtExactlyOneWithTheFollowerAtZeroAsIfNothingHadBeenLimited)
{
    for (double taux : { 44100.0, 48000.0, 384000.0 })
    {
        SuiviGain suivi, neuf;
        suivi.preparer (taux);
        neuf.preparer (taux);
        for (int i = 0; i < (int) taux; ++i)
            suivi.suivre (0.25f); // a second of 12 dB
        // Long enough for the follower's 0.3 s decay to reach the bottom of the floats.
        for (int i = 0; i < (int) (40.0 * taux); ++i)
            suivi.suivre (1.0f);
        EXPECT_EQ (suivi.getGain(), 1.0f) << taux;
        EXPECT_EQ (suivi.getReductionLissee(), 0.0f) << taux;
        EXPECT_TRUE (suivi.auRepos()) << taux;
        EXPECT_EQ (suivi.suivre (0.5f), neuf.suivre (0.5f)) << "the next reduction starts as a fresh one";
    }
}
