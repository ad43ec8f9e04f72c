#pragma once

// Any block size the host sends, at any rate, in mono or stereo, delta on or off: finite output,
// the ceiling held, and the same output and meter values, to the bit, whatever the split.
// The test alone: the rates up to 48 kHz, which the runs under qemu take, and the others are
// instantiated by two programs (engine/boucles/longs, engine/longs).
#include "helpers/CreteVraieReference.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
struct BlockCase
{
    double rate;
    int channels;
    int maxBlock;
    bool delta;
    double noise = 0.5; // seconds of dense noise before the music-like material
};

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.channels << " ch, max block " << c.maxBlock << (c.delta ? ", delta" : "") << ", " << c.noise << " s of noise";
}

/** What the engine published: the four levels, taken, and the two counters. */
std::vector<double> publie (Moteur& m)
{
    return { Mesures::prendre (m.mesures.creteEntree), Mesures::prendre (m.mesures.creteSortie), Mesures::prendre (m.mesures.clipDb),
             Mesures::prendre (m.mesures.limitDb), (double) m.mesures.depassements.load(), (double) m.mesures.picsFantomes.load() };
}
}

class MoteurBlocks : public testing::TestWithParam<BlockCase>
{
};

TEST_P (MoteurBlocks, anySplitGivesTheSameOutputAndMetersFiniteAndUnderTheCeiling)
{
    // Dense noise pushed over the ceiling of the limiter alone, then music-like material: the
    // true peak is estimated in full at many a block's last sample, which once read a
    // neighbour the block did not have yet.
    const auto& c = GetParam();
    Reglages r;
    r.plafond = -2.0f;
    r.caractere = 100.0f;
    r.entree = 6.0f;
    r.delta = c.delta;

    Signal input = signaux::bruitBlanc (c.rate, c.noise, c.channels);
    const Signal programme = signaux::programmeDense (c.rate, 0.25, c.channels);
    for (size_t k = 0; k < input.size(); ++k)
        input[k].insert (input[k].end(), programme[k].begin(), programme[k].end());
    Moteur reference;
    reference.preparer (c.rate, c.maxBlock, c.channels);
    signaux::ajouterSilence (input, reference.latence.load() + 256);
    Signal expected = input;
    traiterSignal (reference, expected, r, 512);

    // Host blocks of every awkward size, which the engine splits at its prepared maximum.
    Moteur engine;
    engine.preparer (c.rate, c.maxBlock, c.channels);
    Signal output = input;
    std::mt19937 rng (7u);
    const int sizes[] = { 1, 7, 64, 512, 513, c.maxBlock, 1, 2, 31, 33, 4097, 8192 };
    for (size_t start = 0, k = 0; start < output[0].size(); ++k)
    {
        const int wanted = k < std::size (sizes) ? sizes[k] : 1 + (int) (rng() % 8192u);
        const int n = (int) std::min ((size_t) wanted, output[0].size() - start);
        traiterBloc (engine, output, start, n, r);
        start += (size_t) n;
    }

    for (const auto& channel : output)
        for (float x : channel)
            ASSERT_TRUE (std::isfinite (x));
    size_t differents = 0;
    for (size_t k = 0; k < output.size(); ++k)
        for (size_t i = 0; i < output[k].size(); ++i)
            differents += output[k][i] != expected[k][i];
    EXPECT_EQ (differents, 0u) << "samples that depend on how the blocks were split";
    EXPECT_EQ (publie (engine), publie (reference)) << "meter values that depend on the split";
    if (! c.delta)
    {
        // The ceiling on the music-like part (the ceiling tests cover the rest).
        Signal musique = output;
        const auto debut = (long) (input[0].size() - programme[0].size()) - 256;
        for (auto& canal : musique)
            canal.erase (canal.begin(), canal.begin() + debut);
        const double excessDb = CreteVraieReference::mesurerDb (musique) - r.plafond;
        EXPECT_LE (excessDb, CreteVraieReference::depassementTolereDb) << "output true peak over the ceiling by " << excessDb << " dB";
    }
}
