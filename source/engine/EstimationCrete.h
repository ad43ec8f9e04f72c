#pragma once

#include "engine/VersionsProcesseur.h"

/** The true peaks of one channel over a block, from its 16 interpolated phases, which
    EstimateurCretes filters over the whole block in mirror pairs (FiltresMiroirs): for each
    sample, the largest magnitude among the 8 even phases, the odd phase after the best one and
    the odd phase before it, as a search of the even phases refined around the best one would
    find. paires[r × ecart + i] is phase 2r at sample i; impaires[r × ecart + i + 1] is phase
    2r + 1 at sample i, and impaires[7 × ecart + i] phase 15 at the sample before, which lies just
    before phase 0. On equal magnitudes the lower even phase is the best. Magnitudes and
    comparisons only: the same bits in every version.
    Up to n + 7 estimates are written: the rows and `cretes` need that room. */
void estimerCretesVraies (VersionProcesseur version, const float* paires, const float* impaires, int ecart, int n, float* cretes) noexcept;
