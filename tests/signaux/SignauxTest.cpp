// The test signals are the sources of the recordings in tests/donnees and of the host's signal
// command: each one's samples are pinned here by a hash of their bits, so a change to a generator
// (or to its order of operations) shows here before it shows as a recording that no longer matches.
#include "signaux/GenerateurSignal.h"
#include "signaux/Niveaux.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// FNV-1a over the samples' bits, channel after channel.
struct Empreinte
{
    std::uint64_t h = 14695981039346656037ull;
    void ajouter (const float* x, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x[i], sizeof bits);
            for (int o = 0; o < 4; ++o)
                h = (h ^ ((bits >> (8 * o)) & 0xffu)) * 1099511628211ull;
        }
    }
};

std::uint64_t empreinte (const Signal& s)
{
    Empreinte e;
    for (const auto& c : s)
        e.ajouter (c.data(), c.size());
    return e.h;
}

std::uint64_t empreinte (const juce::AudioBuffer<float>& b)
{
    Empreinte e;
    for (int c = 0; c < b.getNumChannels(); ++c)
        e.ajouter (b.getReadPointer (c), (size_t) b.getNumSamples());
    return e.h;
}

struct Cas
{
    std::string nom;
    std::function<std::uint64_t()> calculer;
    std::uint64_t attendue;
};
}

TEST (TestSignals, everyGeneratorGivesTheSamplesItAlwaysGave)
{
    const Cas cas[] = {
        { "sinusEntreEchantillons", [] { return empreinte (signaux::sinusEntreEchantillons (44100.0, 0.5, 2)); }, 16859812580477003341ull },
        { "carre", [] { return empreinte (signaux::carre (48000.0, 0.5, 2)); }, 13154191836160519973ull },
        { "impulsions", [] { return empreinte (signaux::impulsions (96000.0, 0.5, 1)); }, 15045805032697010981ull },
        { "bruitBlanc", [] { return empreinte (signaux::bruitBlanc (48000.0, 0.5, 3)); }, 17518124384047667193ull },
        { "bruitRose", [] { return empreinte (signaux::bruitRose (44100.0, 0.5, 2)); }, 17043344443586815092ull },
        { "programmeDense", [] { return empreinte (signaux::programmeDense (48000.0, 1.3, 2)); }, 4695333519287401391ull },
        { "sinus", [] { return empreinte (signaux::sinus (48000.0, 0.5, 2, 997.0, 0.8)); }, 8033166062039615833ull },
        { "programmeCourt", [] { return empreinte (signaux::programmeCourt (48000.0, 0.1f)); }, 10361536707625000533ull },
        { "sinusParPaliers", [] { return empreinte (signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 0.3, -20.0 }, { 0.2, -6.0 } })); }, 17079359229191052285ull },
        { "bruitRoseRms", [] { return empreinte (signaux::bruitRoseRms (2, 44100.0, 0.5, -18.0)); }, 16788584913905115919ull },
        { "bruitBlancGaussien", [] { return empreinte (signaux::bruitBlancGaussien (2, 48000.0, 0.5, -20.0)); }, 10727251380756772436ull },
        // Longer than half of it, so that the sine between samples comes in.
        { "genererSignal", [] { return empreinte (signaux::genererSignal (48000.0, 1.5)); }, 11787391865915750854ull },
    };
    for (const auto& c : cas)
        EXPECT_EQ (c.calculer(), c.attendue) << c.nom;
}
