// Any block size the host sends, at any rate, in mono or stereo: finite output, the ceiling
// held, and the same output whatever the split.
#include "helpers/CreteVraieReference.h"
#include "helpers/Signaux.h"
#include "helpers/Traitement.h"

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
};

void PrintTo (const BlockCase& c, std::ostream* os) { *os << c.rate << " Hz, " << c.channels << " ch, max block " << c.maxBlock; }
}

class MoteurBlocks : public testing::TestWithParam<BlockCase>
{
};

TEST_P (MoteurBlocks, anySplitGivesTheSameFiniteOutputUnderTheCeiling)
{
    const auto& c = GetParam();
    Reglages r;
    r.entree = 18.0f;
    r.plafond = -2.0f;

    Signal input = Signaux::programmeDense (c.rate, 0.25, c.channels);
    Moteur reference;
    reference.preparer (c.rate, c.maxBlock, c.channels);
    Signaux::ajouterSilence (input, reference.latence.load() + 256);
    Signal expected = input;
    traiterSignal (reference, expected, r, 512);

    // Host blocks from 1 to 8192 samples, split at the prepared maximum like the block path.
    Moteur engine;
    engine.preparer (c.rate, c.maxBlock, c.channels);
    Signal output = input;
    std::mt19937 rng (7u);
    const int sizes[] = { 1, 2, 3, 31, 32, 33, 511, 512, 513, 1024, 4097, 8192 };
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
    EXPECT_EQ (output, expected) << "the output depends on how the blocks were split";
    const double excessDb = CreteVraieReference::mesurerDb (output) - r.plafond;
    EXPECT_LE (excessDb, CreteVraieReference::depassementTolereDb) << "output true peak over the ceiling by " << excessDb << " dB";
}

INSTANTIATE_TEST_SUITE_P (Moteur, MoteurBlocks,
                          testing::Values (BlockCase { 8000.0, 1, 32 }, BlockCase { 8000.0, 2, 8192 }, BlockCase { 22050.0, 2, 480 },
                                           BlockCase { 44100.0, 1, 512 }, BlockCase { 48000.0, 2, 64 }, BlockCase { 96000.0, 2, 1024 },
                                           BlockCase { 192000.0, 1, 2048 }, BlockCase { 384000.0, 2, 512 }));

TEST (MoteurLongBlock, aBlockLongerThanPreparedIsProcessedInPiecesOfThePreparedSize)
{
    // A caller that does not split (the engine's buffers hold 64 samples here) gets what one
    // that splits at 64 gets, and no write past the buffers.
    const int maxBloc = 64;
    Reglages r;
    r.entree = 18.0f;
    Signal attendu = Signaux::programmeDense (tauxEssai, 0.05, 2);
    Signal sortie = attendu;

    Moteur reference;
    reference.preparer (tauxEssai, maxBloc, 2);
    traiterSignal (reference, attendu, r, maxBloc);

    Moteur moteur;
    moteur.preparer (tauxEssai, maxBloc, 2);
    float* canaux[2] = { sortie[0].data(), sortie[1].data() };
    moteur.traiter (canaux, 2, (int) sortie[0].size(), r);
    EXPECT_EQ (sortie, attendu);
}
