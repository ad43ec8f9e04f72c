// The ceiling holds: whatever goes in, the output's true peak stays at the ceiling, judged by
// an independent fine meter (32 points per sample) and read by libebur128's standard meter.
#include "helpers/CreteVraieReference.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
struct CeilingCase
{
    std::string signal;
    signaux::Generateur generate;
    double rate;
    int channels;
    Reglages settings;
};

const std::pair<const char*, signaux::Generateur> hardSignals[] = {
    { "sineBetweenSamples", signaux::sinusEntreEchantillons },
    { "square", signaux::carre },
    { "impulses", signaux::impulsions },
    { "whiteNoise", signaux::bruitBlanc },
    { "pinkNoise", signaux::bruitRose },
    { "denseProgram", signaux::programmeDense },
};

std::string caseName (const testing::TestParamInfo<CeilingCase>& info);

void PrintTo (const CeilingCase& c, std::ostream* os) { *os << caseName ({ c, 0 }); }

std::vector<CeilingCase> cases()
{
    std::vector<CeilingCase> list;
    // Every signal at every ceiling, default settings otherwise.
    for (const auto& [name, generate] : hardSignals)
        for (float ceiling : { 0.0f, -1.0f, -3.0f, -6.0f })
            list.push_back ({ name, generate, 48000.0, name == std::string ("denseProgram") ? 2 : 1,
                              reglagesDe (0.0f, ceiling, 50.0f, 30.0f) });

    // Every rate with the sine whose peaks lie between samples, from all-clipper to all-limiter.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (float balance : { 0.0f, 50.0f, 100.0f })
            list.push_back ({ "sineBetweenSamples", signaux::sinusEntreEchantillons, rate, 1,
                              reglagesDe (12.0f, -1.0f, balance, 30.0f) });

    // Every input gain, balance and knee on the dense program, in stereo.
    for (float inputGain : { 0.0f, 12.0f, 24.0f })
        for (float balance : { 0.0f, 50.0f, 100.0f })
            for (float softness : { 0.0f, 30.0f, 100.0f })
            {
                CeilingCase c { "denseProgram", signaux::programmeDense, 48000.0, 2, reglagesDe (inputGain, -1.0f, balance, softness) };
                const bool alreadyListed = std::any_of (list.begin(), list.end(), [&] (const CeilingCase& other) { return caseName ({ other, 0 }) == caseName ({ c, 0 }); });
                if (! alreadyListed)
                    list.push_back (c);
            }
    return list;
}

std::string caseName (const testing::TestParamInfo<CeilingCase>& info)
{
    const auto& c = info.param;
    auto number = [] (float v) { return (v < 0 ? "m" : "") + std::to_string ((int) std::lround (std::abs (v))); };
    return c.signal + "_" + std::to_string ((int) c.rate) + "Hz_in" + number (c.settings.entree) + "_ceil"
           + number (c.settings.plafond) + "_char" + number (c.settings.caractere) + "_soft" + number (c.settings.douceur);
}

}

class CeilingHeld : public testing::TestWithParam<CeilingCase>
{
protected:
    static inline double largestFineExcess = -100.0;
    static inline double largestEbur128Excess = -100.0;
    static inline std::string worstFine, worstEbur128;

    static void TearDownTestSuite()
    {
        std::printf ("Largest excess over the ceiling: fine meter %+.4f dB (%s), libebur128 %+.4f dB (%s)\n",
                     largestFineExcess, worstFine.c_str(), largestEbur128Excess, worstEbur128.c_str());
    }
};

TEST_P (CeilingHeld, outputTruePeakStaysAtTheCeiling)
{
    const auto& c = GetParam();
    Moteur engine;
    engine.preparer (c.rate, tailleBlocHote, c.channels);

    Signal signal = c.generate (c.rate, 0.5, c.channels);
    // Enough silence for the delayed signal and the limiter's tail to leave the engine.
    signaux::ajouterSilence (signal, engine.latence.load() + 256);
    traiterSignal (engine, signal, c.settings);

    const double fineExcess = CreteVraieReference::mesurerDb (signal) - c.settings.plafond;
    const double ebur128Excess = dB (creteVraieEbur128 (signal, c.rate)) - c.settings.plafond;
    const std::string name = caseName ({ c, 0 });
    if (fineExcess > largestFineExcess)
        largestFineExcess = fineExcess, worstFine = name;
    if (ebur128Excess > largestEbur128Excess)
        largestEbur128Excess = ebur128Excess, worstEbur128 = name;

    EXPECT_LE (fineExcess, CreteVraieReference::depassementTolereDb)
        << "fine meter: output true peak " << fineExcess << " dB over the ceiling, at most "
        << CreteVraieReference::depassementTolereDb << " dB expected";
    // libebur128's 4x interpolator ripples by about ±0.2 dB near the top of the band and
    // over-reads even a perfectly held ceiling, so it cannot judge 0.01 dB: it only bounds
    // gross faults here, and the largest reading is printed.
    EXPECT_LE (ebur128Excess, 0.3) << "libebur128: output true peak " << ebur128Excess << " dB over the ceiling, at most 0.3 dB expected";
}

INSTANTIATE_TEST_SUITE_P (Moteur, CeilingHeld, testing::ValuesIn (cases()), caseName);

// The judge itself: the fine meter reads the known peak of band-limited tones up to 0.975 of
// the Nyquist frequency, where libebur128's 4x filter over-reads by up to about 0.1 dB.
TEST (ReferenceMeters, fineMeterReadsKnownTruePeaks)
{
    const double rate = 48000.0;
    const double pi = std::acos (-1.0);
    struct Tones
    {
        double f1, f2;
    };
    for (const Tones t : { Tones { 1000.0, 0.0 }, Tones { 12000.0, 0.0 }, Tones { 19100.0, 0.0 }, Tones { 23400.0, 0.0 },
                           Tones { 15500.0, 15700.0 }, Tones { 16000.0, 16200.0 } })
    {
        // A Hann-windowed burst with unit true peak: flat enough at its centre to reach 1.
        Signal s (1, std::vector<float> (48000));
        for (size_t i = 0; i < s[0].size(); ++i)
        {
            const double window = 0.5 * (1.0 - std::cos (2.0 * pi * (double) i / (double) s[0].size()));
            const double tone = t.f2 > 0.0 ? 0.5 * (std::sin (2.0 * pi * t.f1 * (double) i / rate) + std::sin (2.0 * pi * t.f2 * (double) i / rate))
                                           : std::sin (2.0 * pi * t.f1 * (double) i / rate + 1.0); // peaks between samples
            s[0][i] = (float) (window * tone);
        }
        // Two tones of amplitude 0.5 meet at most at 1, and only where their phases align.
        const double expectedDb = 0.0;
        // 32 points per sample miss a peak by at most 1/64 of a sample: 0.0105 dB at Nyquist.
        const double tolerance = 0.0105;
        const double fine = CreteVraieReference::mesurerDb (s);
        EXPECT_LE (fine, expectedDb + 1e-4) << t.f1 << " + " << t.f2 << " Hz: fine meter reads " << fine << " dB over a unit true peak";
        EXPECT_GE (fine, expectedDb - tolerance) << t.f1 << " + " << t.f2 << " Hz: fine meter reads " << fine << " dB under a unit true peak";
        std::printf ("Unit true peak at %.0f + %.0f Hz: fine meter %+.4f dB, libebur128 %+.4f dB\n",
                     t.f1, t.f2, fine, dB (creteVraieEbur128 (s, rate)));
    }
}
