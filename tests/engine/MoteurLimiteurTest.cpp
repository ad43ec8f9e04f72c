// The limiter's timing: the gain is down before the sample that needs it arrives and holds
// its full reduction over an exact span, and the release runs from 40 ms to 250 ms with the
// recent reduction.
#include "helpers/CreteVraieReference.h"
#include "helpers/SondeMoteur.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

Reglages limiterOnly (float ceiling)
{
    Reglages r;
    r.plafond = ceiling;
    r.caractere = 100.0f;
    return r;
}

/** Runs a mono signal one sample per call, recording the limiter gain after each sample. */
std::vector<float> traceGain (Moteur& engine, std::vector<float>& signal, const Reglages& r)
{
    std::vector<float> gains;
    gains.reserve (signal.size());
    for (auto& x : signal)
    {
        float* channelPointers[1] = { &x };
        engine.traiter (channelPointers, 1, 1, r);
        gains.push_back (SondeMoteur { engine }.gainLimiteur());
    }
    return gains;
}

/** The release time constant the gain follows at sample t, towards a required gain of 1. */
double releaseSeconds (const std::vector<float>& gains, size_t t)
{
    return (1.0 - gains[t]) / (((double) gains[t + 1] - gains[t]) * tauxEssai);
}

int argmaxAbs (const std::vector<float>& x)
{
    return (int) (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - x.begin());
}
}

TEST (MoteurLimiter, gainIsDownBeforeAnIsolatedPeakAndRecoversWithFortyMilliseconds)
{
    Moteur engine;
    engine.preparer (tauxEssai, tailleBlocHote, 1);
    const int D = SondeMoteur { engine }.anticipation();
    std::vector<float> signal (12000, 0.0f);
    signal[2000] = 1.0f;
    const auto gains = traceGain (engine, signal, limiterOnly (-1.0f));

    const float lowest = *std::min_element (gains.begin(), gains.end());
    ASSERT_LT (lowest, 0.95f) << "a full-scale sample over a -1 dBTP ceiling needs reduction";

    // The sample that needs the deepest gain is multiplied 64 samples (the output filter's
    // centre) before the output peak.
    const int needed = argmaxAbs (signal) - 64;
    const int fallStart = (int) (std::find_if (gains.begin(), gains.end(), [] (float g) { return g < 1.0f; }) - gains.begin());
    EXPECT_EQ (gains[(size_t) needed], lowest) << "gain at the loudest sample";
    EXPECT_EQ (gains[(size_t) needed - 2], lowest) << "the lowest gain is reached two samples ahead";
    EXPECT_GE (needed - fallStart, D) << "the gain falls over the whole look-ahead, " << needed - fallStart << " samples";
    EXPECT_LE (needed - fallStart, D + 3);
    for (int t = fallStart; t < needed - 2; ++t)
        EXPECT_LE (gains[(size_t) t + 1], gains[(size_t) t]) << "the gain only falls on the way down, sample " << t;

    // 40 ms, lengthened slightly by the smoothed reduction of this very dip.
    const double release = releaseSeconds (gains, (size_t) needed + 200);
    EXPECT_NEAR (release, 0.040, 0.001) << "release after a brief reduction: " << release * 1000.0 << " ms";

    const double excessDb = dB (CreteVraieReference::mesurer (signal)) + 1.0;
    EXPECT_LE (excessDb, CreteVraieReference::depassementTolereDb) << "output true peak over the ceiling by " << excessDb << " dB";
}

TEST (MoteurLimiter, aLonePeaksFullReductionHoldsFromTwoSamplesBeforeItIsAppliedToThreeAfter)
{
    // The gain g required by the sample at the detector's centre at time u is the queue's
    // minimum from u to u + D + 4 (a D + 5 sample window); the D-sample average of those
    // minima is g exactly from u + D - 1 to u + D + 4; the sample meets its gain at u + D + 1.
    // 4 kHz has the shortest look-ahead, 8 samples.
    for (const double r : { 4000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << r << " Hz");
        Moteur engine;
        engine.preparer (r, tailleBlocHote, 1);
        const SondeMoteur probe { engine };
        const int D = probe.anticipation();
        ASSERT_EQ (D, std::max (8, (int) std::lround (0.0015 * r)));

        const int peak = 500;
        const int applied = peak + probe.latenceSurech() + TableInterpolation::centre + D + 1;
        std::vector<float> signal ((size_t) applied + 100, 0.0f);
        signal[(size_t) peak] = 4.0f; // deep enough that the first step of the release shows at every rate
        const auto gains = traceGain (engine, signal, limiterOnly (-1.0f));

        // The gain met the target exactly: the peak's estimate times it is the limiter's aim.
        const float aim = 0.99655f * std::pow (10.0f, -1.0f / 20.0f);
        EXPECT_NEAR (Mesures::prendre (engine.mesures.creteSortie), aim, 1e-6f * aim);

        // The average of D equal floats, summed in double, is that float exactly.
        const float g = gains[(size_t) applied];
        for (int t = applied - 2; t <= applied + 3; ++t)
            EXPECT_EQ (gains[(size_t) t], g) << "sample " << t - applied << " from the one that needs the reduction";
        EXPECT_GT (gains[(size_t) applied - 3], g) << "the full reduction came three samples early";
        EXPECT_GT (gains[(size_t) applied + 4], g) << "the full reduction held four samples after";
    }
}

TEST (MoteurLimiter, sustainedSixDecibelsOfReductionSlowsTheReleaseToAQuarterSecond)
{
    Moteur engine;
    engine.preparer (tauxEssai, tailleBlocHote, 1);
    const Reglages r = limiterOnly (-1.0f);
    Signal loud = signaux::sinus (tauxEssai, 1.5, 1, 1000.0, 2.0 * std::pow (10.0, -1.0 / 20.0)); // 6 dB over the ceiling
    traiterSignal (engine, loud, r);

    const float reduction = SondeMoteur { engine }.reductionLissee();
    EXPECT_NEAR (reduction, 6.0f, 0.3f) << "smoothed reduction after 1.5 s at 6 dB over";

    // Once the loud part has left the look-ahead, the required gain is 1 again.
    std::vector<float> silence (1500, 0.0f);
    const auto gains = traceGain (engine, silence, r);
    const double release = releaseSeconds (gains, 1000);
    EXPECT_NEAR (release, 0.250, 0.0025) << "release after a sustained 6 dB reduction: " << release * 1000.0 << " ms";
}

TEST (MoteurLimiter, loweringTheCeilingLowersTheClampSampleBySampleAcrossTheCall)
{
    Moteur engine;
    engine.preparer (tauxEssai, tailleBlocHote, 1);
    Signal signal = signaux::sinus (tauxEssai, 0.2, 1, 3000.0, 3.0);
    const size_t start = signal[0].size() - tailleBlocHote;
    traiterBloc (engine, signal, 0, (int) start, limiterOnly (-1.0f));
    traiterBloc (engine, signal, start, tailleBlocHote, limiterOnly (-6.0f));

    const float oldCeiling = std::pow (10.0f, -1.0f / 20.0f);
    const float newCeiling = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < tailleBlocHote; ++i)
    {
        const float v = oldCeiling + (newCeiling - oldCeiling) * (float) (i + 1) / (float) tailleBlocHote;
        ASSERT_LE (std::abs (signal[0][start + (size_t) i]), v) << "sample " << i << " of the call";
    }
    const float callStart = std::abs (*std::max_element (signal[0].begin() + (long) start, signal[0].begin() + (long) start + 16,
                                                         [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    EXPECT_GT (callStart, newCeiling) << "the clamp starts from the previous ceiling";
}
