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

    Signal entree = Signaux::programmeDense (c.rate, 0.25, c.channels);
    Moteur reference;
    reference.preparer (c.rate, c.maxBlock, c.channels);
    Signaux::ajouterSilence (entree, reference.latence.load() + 256);
    Signal attendu = entree;
    traiterSignal (reference, attendu, r, 512);

    // Host blocks from 1 to 8192 samples, split at the prepared maximum like the block path.
    Moteur moteur;
    moteur.preparer (c.rate, c.maxBlock, c.channels);
    Signal sortie = entree;
    std::mt19937 hasard (7u);
    const int tailles[] = { 1, 2, 3, 31, 32, 33, 511, 512, 513, 1024, 4097, 8192 };
    for (size_t debut = 0, k = 0; debut < sortie[0].size(); ++k)
    {
        const int voulu = k < std::size (tailles) ? tailles[k] : 1 + (int) (hasard() % 8192u);
        const int n = (int) std::min ((size_t) voulu, sortie[0].size() - debut);
        traiterBloc (moteur, sortie, debut, n, r);
        debut += (size_t) n;
    }

    for (const auto& canal : sortie)
        for (float x : canal)
            ASSERT_TRUE (std::isfinite (x));
    EXPECT_EQ (sortie, attendu) << "the output depends on how the blocks were split";
    const double excesDb = CreteVraieReference::mesurerDb (sortie) - r.plafond;
    EXPECT_LE (excesDb, 0.1) << "output true peak over the ceiling by " << excesDb << " dB";
}

INSTANTIATE_TEST_SUITE_P (Moteur, MoteurBlocks,
                          testing::Values (BlockCase { 8000.0, 1, 32 }, BlockCase { 8000.0, 2, 8192 }, BlockCase { 22050.0, 2, 480 },
                                           BlockCase { 44100.0, 1, 512 }, BlockCase { 48000.0, 2, 64 }, BlockCase { 96000.0, 2, 1024 },
                                           BlockCase { 192000.0, 1, 2048 }, BlockCase { 384000.0, 2, 512 }));
