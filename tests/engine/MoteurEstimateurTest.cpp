// The detector's true peak of every sample against the interpolator written out plainly, in
// double, from the table as it is: the ten dot products around the best of the even phases.
// The detector folds mirrored phases into each other and phases 8 and 0 onto themselves: a
// table whose phases lacked the symmetry that folding relies on, or a fold that lost a tap,
// would show here.
#include "engine/EstimateurCretes.h"
#include "engine/FiltresEnBloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using TableInterpolation::nbPhases;
using TableInterpolation::nbPrises;

/** Phase p's interpolated value for the history ending at x[i], newest first, `recul` samples
    further back. */
double interpole (const TableInterpolation::Table& table, int p, const float* x, int i, int recul)
{
    double y = 0.0;
    for (int l = 0; l < nbPrises; ++l)
        y += (double) table[(size_t) p][(size_t) l] * (double) x[i - l - recul];
    return y;
}

double creteReference (const TableInterpolation::Table& table, const float* x, int i)
{
    int meilleure = 0;
    double plusGrande = -1.0;
    for (int p = 0; p < nbPhases; p += 2)
        if (const double y = std::abs (interpole (table, p, x, i, 0)); y > plusGrande)
            plusGrande = y, meilleure = p;
    const double apres = std::abs (interpole (table, meilleure + 1, x, i, 0));
    const double avant = meilleure > 0 ? std::abs (interpole (table, meilleure - 1, x, i, 0))
                                       : std::abs (interpole (table, nbPhases - 1, x, i, 1));
    return std::max ({ plusGrande, apres, avant });
}
} // namespace

TEST (EstimateurCretes, everySampleGetsTheInterpolatorsPeakAroundTheBestEvenPhase)
{
    alignas (32) TableInterpolation::Table table, inverse;
    TableInterpolation::remplir (table);
    TableInterpolation::inverser (table, inverse);

    constexpr int n = 509; // a block that ends inside every tile
    EstimateurCretes estimateur;
    estimateur.preparer (inverse, n, versionRetenue());

    std::mt19937 alea (7);
    std::normal_distribution<float> gauss (0.0f, 0.5f);
    std::vector<float> signal ((size_t) (nbPrises + n + FiltresEnBloc::tuileMax));
    for (auto& s : signal)
        s = gauss (alea);
    const float* bloc = signal.data() + nbPrises;

    const float* cretes = estimateur.estimer (0, bloc, n);
    for (int i = 0; i < n; ++i)
    {
        const double attendue = creteReference (table, bloc, i);
        // Float sums of 129 terms of this size: a few units of 2^-24 of the signal's scale.
        ASSERT_NEAR (cretes[i], attendue, 1e-6) << "sample " << i;
    }
}
