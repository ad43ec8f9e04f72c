// The engine's output, sample for sample, against recordings of the engine made before its loops
// were reorganised for speed (block-wise detector and output filter, fused multiply-adds): the
// reorganised sums may round differently, but nothing else may change. The recordings are raw
// little-endian float32, channels one after the other, in tests/donnees/moteur; setting
// ORVANE_ENREGISTRER_REFERENCES=1 rewrites them from the engine under test instead of comparing.
#include "helpers/Donnees.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
struct EquivalenceCase
{
    std::string name;
    signaux::Generateur generate;
    double rate;
    int channels;
    Reglages settings;
    int block;
};

void PrintTo (const EquivalenceCase& c, std::ostream* os) { *os << c.name; }

Reglages withDelta (Reglages r)
{
    r.delta = true;
    return r;
}

// Loud settings everywhere, so that the clipper, the full true-peak estimate and the limiter all
// work; blocks of odd sizes cross every internal history at every offset.
const EquivalenceCase equivalenceCases[] = {
    { "sineBetweenSamples", signaux::sinusEntreEchantillons, 48000.0, 1, reglagesDe (12.0f, -1.0f, 50.0f, 30.0f), 512 },
    { "square", signaux::carre, 48000.0, 1, reglagesDe (12.0f, -1.0f, 50.0f, 30.0f), 512 },
    { "impulses", signaux::impulsions, 48000.0, 1, reglagesDe (6.0f, -3.0f, 50.0f, 30.0f), 100 },
    { "whiteNoise", signaux::bruitBlanc, 48000.0, 2, reglagesDe (12.0f, -1.0f, 100.0f, 0.0f), 37 },
    { "pinkNoise", signaux::bruitRose, 44100.0, 2, reglagesDe (12.0f, -1.0f, 0.0f, 100.0f), 512 },
    { "denseProgram", signaux::programmeDense, 48000.0, 2, reglagesDe (12.0f, -1.0f, 50.0f, 30.0f), 512 },
    { "denseProgram96k", signaux::programmeDense, 96000.0, 2, reglagesDe (12.0f, -1.0f, 50.0f, 30.0f), 333 },
    { "denseProgramQuiet", signaux::programmeDense, 48000.0, 2, reglagesDe (-20.0f, -1.0f, 50.0f, 30.0f), 512 },
    { "denseProgramDelta", signaux::programmeDense, 48000.0, 2, withDelta (reglagesDe (12.0f, -1.0f, 50.0f, 30.0f)), 256 },
};

std::string recordingPath (const EquivalenceCase& c) { return std::string (dossierDonneesTests()) + "/moteur/" + c.name + ".f32"; }

/** Runs the case: 0.25 s of the signal, then, half-way, the ceiling moved down 2 dB and the
    input gain 3 dB up, so that the ramps of a settings change are covered too. */
Signal render (const EquivalenceCase& c)
{
    Moteur engine;
    engine.preparer (c.rate, tailleBlocHote, c.channels);
    Signal signal = c.generate (c.rate, 0.25, c.channels);
    const size_t half = signal[0].size() / 2;
    Reglages changed = c.settings;
    changed.plafond -= 2.0f;
    changed.entree += 3.0f;
    for (size_t start = 0; start < signal[0].size(); start += (size_t) c.block)
    {
        const int n = (int) std::min ((size_t) c.block, signal[0].size() - start);
        traiterBloc (engine, signal, start, n, start < half ? c.settings : changed);
    }
    return signal;
}
} // namespace

class EngineEquivalence : public testing::TestWithParam<EquivalenceCase>
{
};

TEST_P (EngineEquivalence, outputMatchesTheRecordingWithinFloatRounding)
{
    const auto& c = GetParam();
    const Signal output = render (c);

    if (std::getenv ("ORVANE_ENREGISTRER_REFERENCES") != nullptr)
    {
        std::ofstream file (recordingPath (c), std::ios::binary);
        for (const auto& channel : output)
            file.write (reinterpret_cast<const char*> (channel.data()), (std::streamsize) (channel.size() * sizeof (float)));
        ASSERT_TRUE (file.good());
        return;
    }

    std::ifstream file (recordingPath (c), std::ios::binary);
    ASSERT_TRUE (file.good()) << "missing recording " << recordingPath (c);
    double largest = 0.0;
    size_t where = 0;
    for (const auto& channel : output)
    {
        std::vector<float> recorded (channel.size());
        file.read (reinterpret_cast<char*> (recorded.data()), (std::streamsize) (recorded.size() * sizeof (float)));
        ASSERT_TRUE (file.good()) << "recording shorter than the output";
        for (size_t i = 0; i < channel.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (channel[i]));
            if (const double d = std::abs ((double) channel[i] - (double) recorded[i]); d > largest)
                largest = d, where = i;
        }
    }
    EXPECT_EQ (file.peek(), std::ifstream::traits_type::eof()) << "recording longer than the output";
    // Just above the largest difference any of the three versions gives (7.8e-7, the portable
    // one): a fault of a few ulps on a full-scale sample would show.
    EXPECT_LE (largest, 1e-6) << "at sample " << where;
    std::printf ("%s: largest difference %.3g\n", c.name.c_str(), largest);
}

INSTANTIATE_TEST_SUITE_P (Moteur, EngineEquivalence, testing::ValuesIn (equivalenceCases),
                          [] (const testing::TestParamInfo<EquivalenceCase>& info) { return info.param.name; });
