// The limiter's timing: the gain is down before the sample that needs it arrives, close peaks
// share one dip, and the release runs from 40 ms to 250 ms with the recent reduction.
#include "helpers/CreteVraieReference.h"
#include "helpers/SondeMoteur.h"
#include "helpers/Signaux.h"
#include "helpers/Traitement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;

Reglages limiterOnly (float plafond)
{
    Reglages r;
    r.plafond = plafond;
    r.caractere = 100.0f;
    return r;
}

/** Runs a mono signal one sample per call, recording the limiter gain after each sample. */
std::vector<float> traceGain (Moteur& moteur, std::vector<float>& signal, const Reglages& r)
{
    std::vector<float> gains;
    gains.reserve (signal.size());
    for (auto& x : signal)
    {
        float* canaux[1] = { &x };
        moteur.traiter (canaux, 1, 1, r);
        gains.push_back (SondeMoteur { moteur }.gainLimiteur());
    }
    return gains;
}

/** The release time constant the gain follows at sample t, towards a required gain of 1. */
double releaseSeconds (const std::vector<float>& gains, size_t t)
{
    return (1.0 - gains[t]) / (((double) gains[t + 1] - gains[t]) * rate);
}

int argmaxAbs (const std::vector<float>& x)
{
    return (int) (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - x.begin());
}
}

TEST (MoteurLimiter, gainIsDownBeforeAnIsolatedPeakAndRecoversWithFortyMilliseconds)
{
    Moteur moteur;
    moteur.preparer (rate, 512, 1);
    const int D = SondeMoteur { moteur }.anticipation();
    std::vector<float> signal (12000, 0.0f);
    signal[2000] = 1.0f;
    const auto gains = traceGain (moteur, signal, limiterOnly (-1.0f));

    const float plusBas = *std::min_element (gains.begin(), gains.end());
    ASSERT_LT (plusBas, 0.95f) << "a full-scale sample over a -1 dBTP ceiling needs reduction";

    // The sample that needs the deepest gain is multiplied 64 samples (the output filter's
    // centre) before the output peak.
    const int besoin = argmaxAbs (signal) - 64;
    const int debutBaisse = (int) (std::find_if (gains.begin(), gains.end(), [] (float g) { return g < 1.0f; }) - gains.begin());
    EXPECT_EQ (gains[(size_t) besoin], plusBas) << "gain at the loudest sample";
    EXPECT_EQ (gains[(size_t) besoin - 2], plusBas) << "the lowest gain is reached two samples ahead";
    EXPECT_GE (besoin - debutBaisse, D) << "the gain falls over the whole look-ahead, " << besoin - debutBaisse << " samples";
    EXPECT_LE (besoin - debutBaisse, D + 3);
    for (int t = debutBaisse; t < besoin - 2; ++t)
        EXPECT_LE (gains[(size_t) t + 1], gains[(size_t) t]) << "the gain only falls on the way down, sample " << t;

    // 40 ms, lengthened slightly by the smoothed reduction of this very dip.
    const double release = releaseSeconds (gains, (size_t) besoin + 200);
    EXPECT_NEAR (release, 0.040, 0.001) << "release after a brief reduction: " << release * 1000.0 << " ms";

    const double excesDb = 20.0 * std::log10 (CreteVraieReference::mesurer (signal)) + 1.0;
    EXPECT_LE (excesDb, 0.1) << "output true peak over the ceiling by " << excesDb << " dB";
}

TEST (MoteurLimiter, twoEqualPeaksThreeSamplesApartMakeOnePlateau)
{
    Moteur moteur;
    moteur.preparer (rate, 512, 1);
    std::vector<float> signal (6000, 0.0f);
    signal[2000] = 1.0f;
    signal[2003] = 1.0f;
    const auto gains = traceGain (moteur, signal, limiterOnly (-1.0f));

    // Once the gain starts to rise it never falls again: one dip, not two.
    bool remonte = false;
    for (size_t t = 1; t < gains.size(); ++t)
    {
        if (gains[t] > gains[t - 1])
        {
            remonte = true;
        }
        else if (remonte)
        {
            ASSERT_GE (gains[t], gains[t - 1]) << "the gain fell again at sample " << t << " after rising";
        }
    }
    EXPECT_TRUE (remonte);
}

TEST (MoteurLimiter, sustainedSixDecibelsOfReductionSlowsTheReleaseToAQuarterSecond)
{
    Moteur moteur;
    moteur.preparer (rate, 512, 1);
    const Reglages r = limiterOnly (-1.0f);
    Signal fort = Signaux::sinus (rate, 1.5, 1, 1000.0, 2.0 * std::pow (10.0, -1.0 / 20.0)); // 6 dB over the ceiling
    traiterSignal (moteur, fort, r);

    const float reduction = SondeMoteur { moteur }.reductionLissee();
    EXPECT_NEAR (reduction, 6.0f, 0.3f) << "smoothed reduction after 1.5 s at 6 dB over";

    // Once the loud part has left the look-ahead, the required gain is 1 again.
    std::vector<float> silence (1500, 0.0f);
    const auto gains = traceGain (moteur, silence, r);
    const double release = releaseSeconds (gains, 1000);
    EXPECT_NEAR (release, 0.250, 0.0025) << "release after a sustained 6 dB reduction: " << release * 1000.0 << " ms";
}

TEST (MoteurLimiter, loweringTheCeilingLowersTheClampSampleBySampleAcrossTheCall)
{
    Moteur moteur;
    moteur.preparer (rate, 512, 1);
    Signal signal = Signaux::sinus (rate, 0.2, 1, 3000.0, 3.0);
    const size_t debut = signal[0].size() - 512;
    traiterBloc (moteur, signal, 0, (int) debut, limiterOnly (-1.0f));
    traiterBloc (moteur, signal, debut, 512, limiterOnly (-6.0f));

    const float ancien = std::pow (10.0f, -1.0f / 20.0f);
    const float nouveau = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 512; ++i)
    {
        const float v = ancien + (nouveau - ancien) * (float) (i + 1) / 512.0f;
        ASSERT_LE (std::abs (signal[0][debut + (size_t) i]), v) << "sample " << i << " of the call";
    }
    const float debutAppel = std::abs (*std::max_element (signal[0].begin() + (long) debut, signal[0].begin() + (long) debut + 16,
                                                          [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    EXPECT_GT (debutAppel, nouveau) << "the clamp starts from the previous ceiling";
}
