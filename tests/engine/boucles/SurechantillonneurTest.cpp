// Our block-wise oversampler against juce::dsp::Oversampling<float> built the way the engine
// builds it: same up-sampled samples, same down-sampled samples, same latency, at every stage
// count, whatever the block sizes and channel counts of the calls.
#include "engine/Surechantillonneur.h"
#include "helpers/Decibels.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace
{
// Both sides compute the same operations in the same order, and our stages fuse no product into
// an addition in any version: they agree to the bit.

constexpr int reinitialiser = -1; // in a call list: reset both oversamplers

struct Appel
{
    int taille;     // samples at the host rate, or reinitialiser
    int canaux = 0; // channels handed over; 0 means all of the oversampler's
};

juce::dsp::Oversampling<float> reference (int nbCanaux, int nbEtages)
{
    return juce::dsp::Oversampling<float> ((size_t) nbCanaux, (size_t) nbEtages,
                                           juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                           true, false);
}

// An impulse, a loud sine, and full-scale noise: every tap of every filter is exercised, and
// the clip applied between up and down gives the down-sampler content the up-sampler never made.
float signal (int canal, int64_t t, std::mt19937& alea)
{
    std::uniform_real_distribution<float> bruit (-1.0f, 1.0f);
    if (t == 3 + canal)
        return 1.0f;
    if (t < 700)
        return 0.9f * std::sin (0.0537f * (float) (t * (canal + 1)));
    return bruit (alea);
}

struct Ecarts
{
    float haut = 0.0f, bas = 0.0f, crete = 0.0f;
};

Ecarts comparer (int nbCanaux, int nbEtages, int tailleMax, const std::vector<Appel>& appels)
{
    auto juceOs = reference (nbCanaux, nbEtages);
    Surechantillonneur notre (nbCanaux, nbEtages);
    juceOs.initProcessing ((size_t) tailleMax);
    notre.initProcessing (tailleMax);
    const int facteur = notre.getOversamplingFactor();

    juce::AudioBuffer<float> entree (nbCanaux, tailleMax), sortieJuce (nbCanaux, tailleMax), sortieNotre (nbCanaux, tailleMax);
    std::mt19937 alea (1234);
    int64_t t = 0;
    Ecarts e;

    for (const auto& appel : appels)
    {
        if (appel.taille == reinitialiser)
        {
            juceOs.reset();
            notre.reset();
            continue;
        }

        const int n = appel.taille;
        const int canaux = appel.canaux > 0 ? appel.canaux : nbCanaux;
        if (n == 0)
        {
            // The framework's oversampler asserts on an empty block; ours takes it and changes nothing.
            notre.processSamplesUp (entree.getArrayOfReadPointers(), canaux, 0);
            notre.processSamplesDown (sortieNotre.getArrayOfWritePointers(), canaux, 0);
            continue;
        }
        for (int i = 0; i < n; ++i, ++t)
            for (int k = 0; k < canaux; ++k)
                entree.setSample (k, i, signal (k, t, alea));

        auto hautJuce = juceOs.processSamplesUp (juce::dsp::AudioBlock<const float> (entree.getArrayOfReadPointers(), (size_t) canaux, (size_t) n));
        float* const* hautNotre = notre.processSamplesUp (entree.getArrayOfReadPointers(), canaux, n);

        for (int k = 0; k < canaux; ++k)
            for (int j = 0; j < n * facteur; ++j)
            {
                float& a = hautJuce.getChannelPointer ((size_t) k)[j];
                float& b = hautNotre[k][j];
                e.haut = std::max (e.haut, std::abs (a - b));
                e.crete = std::max (e.crete, std::abs (a));
                a = juce::jlimit (-0.6f, 0.6f, a);
                b = juce::jlimit (-0.6f, 0.6f, b);
            }

        juce::dsp::AudioBlock<float> blocJuce (sortieJuce.getArrayOfWritePointers(), (size_t) canaux, (size_t) n);
        juceOs.processSamplesDown (blocJuce);
        notre.processSamplesDown (sortieNotre.getArrayOfWritePointers(), canaux, n);

        for (int k = 0; k < canaux; ++k)
            for (int i = 0; i < n; ++i)
                e.bas = std::max (e.bas, std::abs (sortieJuce.getSample (k, i) - sortieNotre.getSample (k, i)));
    }

    return e;
}

void verifier (const Ecarts& e)
{
    EXPECT_GT (e.crete, 0.5f) << "the reference produced no signal: the comparison proves nothing";
    EXPECT_EQ (e.haut, 0.0f) << "up-sampled samples differ from JUCE's by up to " << dB (e.haut) << " dB FS";
    EXPECT_EQ (e.bas, 0.0f) << "down-sampled samples differ from JUCE's by up to " << dB (e.bas) << " dB FS";
}

class OversamplerMatchesJuce : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (OversamplerMatchesJuce, StereoOverBlocksOfEverySize)
{
    // 1 sample, odd sizes, sizes around the 8- and 32-output vector widths, the maximum, and an
    // empty call, in one continuous stream.
    verifier (comparer (2, GetParam(), 512, { { 1 }, { 2 }, { 3 }, { 7 }, { 31 }, { 33 }, { 64 }, { 512 }, { 0 }, { 511 }, { 1 }, { 300 }, { 512 }, { 9 } }));
}

TEST_P (OversamplerMatchesJuce, MonoAndMonoCallsOnAStereoOversampler)
{
    verifier (comparer (1, GetParam(), 256, { { 100 }, { 256 }, { 5 }, { 256 } }));
    verifier (comparer (2, GetParam(), 256, { { 100 }, { 256, 1 }, { 37, 1 }, { 256 }, { 3, 1 }, { 200 } }));
}

TEST_P (OversamplerMatchesJuce, ResetForgetsThePast)
{
    verifier (comparer (2, GetParam(), 128, { { 128 }, { 77 }, { reinitialiser }, { 128 }, { 1 }, { reinitialiser }, { reinitialiser }, { 50 } }));
}

TEST_P (OversamplerMatchesJuce, SameFactorAndFractionalLatency)
{
    const int nbEtages = GetParam();
    auto juceOs = reference (2, nbEtages);
    Surechantillonneur notre (2, nbEtages);
    juceOs.initProcessing (64);
    notre.initProcessing (64);

    // At 48 kHz: 0, 49, 59.5 and 64.25 samples.
    const float attendue[] = { 0.0f, 49.0f, 59.5f, 64.25f };
    EXPECT_EQ (notre.getLatencyInSamples(), attendue[nbEtages]) << "latency in samples at " << nbEtages << " stages";
    EXPECT_EQ (notre.getLatencyInSamples(), juceOs.getLatencyInSamples()) << "latency in samples at " << nbEtages << " stages";
    EXPECT_EQ (notre.getOversamplingFactor(), (int) juceOs.getOversamplingFactor());
}

INSTANTIATE_TEST_SUITE_P (Stages, OversamplerMatchesJuce, ::testing::Values (0, 1, 2, 3));
