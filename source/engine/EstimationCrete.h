#pragma once

#include "engine/ProduitScalaire.h"
#include "engine/TableInterpolation.h"

#include <algorithm>
#include <cmath>

/** The true peak of one channel around the sample 64 places before x[128]: the largest
    magnitude among the 8 even phases, the odd phase after the best one and the odd phase before
    it. Searching the even phases first and refining around the best costs ten sums instead of
    sixteen; the even ones come filtered over the whole block (paires[r × ecart] is phase 2r
    here), the two odd ones are dot products of the reversed table (`inverse`, tap order
    reversed so that it meets x oldest first; x[−1] must exist). */
inline float estimerCreteVraie (const TableInterpolation::Table& inverse, const float* paires, int ecart, const float* x) noexcept
{
    using TableInterpolation::nbPrises;

    // The best phase without a branch per phase, whose outcome no predictor could guess: the
    // largest magnitude first, then the lowest phase that has it (on equal magnitudes the lower
    // phase stays).
    float plusGrande = 0.0f;
    for (int r = 0; r < TableInterpolation::nbPhases / 2; ++r)
        plusGrande = std::max (plusGrande, std::abs (paires[r * ecart]));
    int meilleure = 0;
    for (int r = TableInterpolation::nbPhases / 2 - 1; r >= 0; --r)
        meilleure = std::abs (paires[r * ecart]) == plusGrande ? 2 * r : meilleure;

    const float apres = std::abs (produitScalaire (inverse[(size_t) meilleure + 1].data(), x, nbPrises));
    // Before phase 0 lies phase 15 of the previous sample: the same taps one sample older.
    const float avant = meilleure >= 2
                            ? std::abs (produitScalaire (inverse[(size_t) meilleure - 1].data(), x, nbPrises))
                            : std::abs (produitScalaire (inverse[15].data(), x - 1, nbPrises));
    return std::max (plusGrande, std::max (apres, avant));
}
