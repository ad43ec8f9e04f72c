#pragma once

#include "engine/ProduitScalaire.h"
#include "engine/TableInterpolation.h"

#include <algorithm>
#include <cmath>

/** The true peak of one or two channels (the larger of their peaks) around the sample 64 places
    before x[k][128]: for each channel, the largest magnitude among its 8 even phases, the odd
    phase after the best one and the odd phase before it. Searching the even phases first and
    refining around the best costs ten sums instead of sixteen. The even ones come filtered over
    the whole block (paires[k][r × ecart] is phase 2r here); the odd ones are dot products of the
    reversed table (`inverse`, whose taps meet x oldest first; x[k][−1] must exist), the four of
    two channels computed together. */
inline float estimerCreteVraie (const TableInterpolation::Table& inverse, int nbCanaux,
                                const float* const* paires, int ecart, const float* const* x) noexcept
{
    using TableInterpolation::nbPrises;

    float plusGrande = 0.0f;
    const float* lignes[4];
    const float* fenetres[4];
    for (int k = 0; k < 2; ++k)
    {
        // A single channel is refined twice rather than through a second code path.
        const int canal = std::min (k, nbCanaux - 1);
        const float* p = paires[canal];

        // The best phase without a branch per phase, whose outcome no predictor could guess:
        // the largest magnitude first, then the lowest phase that has it (on equal magnitudes
        // the lower phase stays).
        float plusGrandePaire = 0.0f;
        for (int r = 0; r < TableInterpolation::nbPhases / 2; ++r)
            plusGrandePaire = std::max (plusGrandePaire, std::abs (p[r * ecart]));
        int meilleure = 0;
        for (int r = TableInterpolation::nbPhases / 2 - 1; r >= 0; --r)
            meilleure = std::abs (p[r * ecart]) == plusGrandePaire ? 2 * r : meilleure;
        plusGrande = std::max (plusGrande, plusGrandePaire);

        lignes[2 * k] = inverse[(size_t) meilleure + 1].data();
        fenetres[2 * k] = x[canal];
        // Before phase 0 lies phase 15 of the previous sample: the same taps one sample older.
        lignes[2 * k + 1] = inverse[meilleure >= 2 ? (size_t) meilleure - 1 : 15].data();
        fenetres[2 * k + 1] = meilleure >= 2 ? x[canal] : x[canal] - 1;
    }

    float impaires[4];
    quatreProduitsScalaires (lignes, fenetres, nbPrises, impaires);
    for (float y : impaires)
        plusGrande = std::max (plusGrande, std::abs (y));
    return plusGrande;
}
