#pragma once

#include "engine/ProduitScalaire.h"
#include "engine/TableInterpolation.h"

#include <algorithm>
#include <cmath>

/** The true peak of one channel around the sample 64 places back in its newest-first history
    h (130 samples): the largest magnitude among the 8 even phases, the odd phase after the best
    one and the odd phase before it. Searching the even phases first and refining around the
    best costs ten dot products instead of sixteen. */
inline float estimerCreteVraie (const TableInterpolation::Table& table, const float* h) noexcept
{
    using TableInterpolation::nbPrises;

    // The phases are rows of one contiguous block, so the even ones lie two rows apart.
    static_assert (sizeof (TableInterpolation::Table) == sizeof (float) * TableInterpolation::nbPhases * TableInterpolation::pas);
    float paires[TableInterpolation::nbPhases / 2];
    huitProduitsScalaires (table[0].data(), 2 * TableInterpolation::pas, h, nbPrises, paires);

    // The best phase without a branch per phase, whose outcome no predictor could guess: the
    // largest magnitude first, then the lowest phase that has it (on equal magnitudes the lower
    // phase stays).
    float plusGrande = 0.0f;
    for (float y : paires)
        plusGrande = std::max (plusGrande, std::abs (y));
    int meilleure = 0;
    for (int r = TableInterpolation::nbPhases / 2 - 1; r >= 0; --r)
        meilleure = std::abs (paires[r]) == plusGrande ? 2 * r : meilleure;

    const float apres = std::abs (produitScalaire (table[(size_t) meilleure + 1].data(), h, nbPrises));
    // Before phase 0 lies phase 15 of the previous sample: the same taps one sample older.
    const float avant = meilleure >= 2
                            ? std::abs (produitScalaire (table[(size_t) meilleure - 1].data(), h, nbPrises))
                            : std::abs (produitScalaire (table[15].data(), h + 1, nbPrises));
    return std::max (plusGrande, std::max (apres, avant));
}
