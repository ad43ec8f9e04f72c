#pragma once

#include "engine/VersionsProcesseur.h"

#include <vector>

/** Filters in mirror pairs over a whole block, with half the multiply-adds. Phase p of the
    interpolation table and phase 16 − p have the same taps in reverse order, so with a row's
    taps c[0 … m − 1] reversed to meet x oldest first (as in FiltresEnBloc), m odd, c[0] = 0 (every
    phase but 0 has one tap fewer than the table's rows) and c[m] = 0:

        directe[i] = Σ c[j] × x[i + j],    miroir[i] = Σ c[j] × x[i + m − j],    j in [1, m).

    Folding tap j onto tap m − j, both come from the taps' half-sums s and half-differences d
    against the inputs' sums and differences, j in [1, m / 2]:

        directe = Σ s × (x[i + j] + x[i + m − j]) + Σ d × (x[i + j] − x[i + m − j])
        miroir  = the same two sums, subtracted.

    Phases 8 and 0 are their own mirrors, and each needs only half its taps. Phase 8's taps are
    symmetric on the same folds (d = 0): Σ s × (x[i + j] + x[i + m − j]). Phase 0 has all m taps,
    symmetric around the middle one, so its folds pair each tap with the one before the pairs'
    partner: Σ c[j − 1] × (x[i + j − 1] + x[i + m − j]) + c[m / 2] × x[i + m / 2], whose sums reuse
    the inputs just loaded.

    Those sums run in another order than a plain filter's, so results differ from it by float
    rounding only; the v3 and v4 versions fuse their multiply-adds. No output reads an input
    outside its own window. */
namespace FiltresMiroirs
{
/** The folded taps of one pass: 4 mirror pairs (the odd phases), or 3 with phases 8 and 0 (the
    even ones). */
struct Replis
{
    std::vector<float> coefs;    // per fold: each pair's s then d, then phase 8's s and phase 0's tap
    std::vector<float> enQuatre; // each of them four times over, for SSE, which has no broadcast from memory
    float centreDe0 = 0.0f;      // phase 0's middle tap
    int nbPaires = 0;
    bool avecPropres = false; // phases 8 and 0 too
    int m = 0;
};

/** Folds nbPaires rows (4, or 3 with `huit` and `zero`) of m taps each (m odd, the first zero), row r at lignes + r × pas,
    the tap after the last reading as zero. With `huit` and `zero`, the rows of m taps that are
    their own mirrors: `huit` symmetric on the folds (its first tap zero), `zero` around its
    middle tap. Allocates. */
Replis replier (const float* lignes, int pas, int nbPaires, int m, const float* huit = nullptr, const float* zero = nullptr);

/** For each pair r and output i in [0, n): directes[r][i] and miroirs[r][i]; with the rows that
    are their own mirrors, phase 8's in directes[nbPaires] and phase 0's in directes[nbPaires + 1].
    Like FiltresEnBloc: up to n + tuileMax − 1 outputs per row may be written, and x read up to
    x[n + tuileMax − 2 + m]. */
void filtrer (VersionProcesseur version, const Replis& replis, const float* x, int n, float* const* directes, float* const* miroirs) noexcept;
}
