#pragma once

#include "engine/VersionsProcesseur.h"

#include <vector>

/** Filters in mirror pairs over a whole block, with half the multiply-adds. Phase p of the
    interpolation table and phase 16 − p have the same taps in reverse order, so with a row's
    taps c[0 … m − 1] reversed to meet x oldest first (as in FiltresEnBloc), m odd and c[m] = 0:

        directe[i] = Σ c[j] × x[i + j],    miroir[i] = Σ c[j] × x[i + m − j],    j in [0, m].

    Folding tap j onto tap m − j, both come from the taps' half-sums s and half-differences d
    against the inputs' sums and differences, j in [1, m / 2]:

        directe = Σ s × (x[i + j] + x[i + m − j]) + Σ d × (x[i + j] − x[i + m − j]) + c[0] × x[i]
        miroir  = the same two sums, subtracted, + c[0] × x[i + m].

    Tap 0, whose partner is the zero tap, stays whole: so the direct filter never reads x[i + m],
    which lies after its window.

    Those sums run in another order than a plain filter's, so results differ from it by float
    rounding only; the v3 and v4 versions fuse their multiply-adds. */
namespace FiltresMiroirs
{
/** The folded taps of up to 5 rows. */
struct Replis
{
    std::vector<float> coefs;   // per row, per fold: s then d
    std::vector<float> enQuatre; // each of them four times over, for SSE, which has no broadcast from memory
    int nbLignes = 0;
    int nbPlis = 0; // folds per row: (m + 1) / 2
    int m = 0;
};

/** Folds nbLignes rows (4 or 5) of m taps each (m odd), row r at lignes + r × pas, the tap
    after the last reading as zero. Allocates. */
Replis replier (const float* lignes, int pas, int nbLignes, int m);

/** For each row r and output i in [0, n): directes[r][i] and miroirs[r][i]. Like FiltresEnBloc:
    up to n + tuileMax − 1 outputs per row may be written, and x read up to x[n + tuileMax − 2 + m]. */
void filtrer (VersionProcesseur version, const Replis& replis, const float* x, int n, float* const* directes, float* const* miroirs) noexcept;
}
