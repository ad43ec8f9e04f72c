#include "engine/EstimationCrete.h"
#include "engine/VersionsProcesseur.h"

#include <algorithm>
#include <cmath>

ORVANE_VERSIONS_PROCESSEUR
void estimerCretesVraies (const float* paires, const float* impaires, int ecart, int n, float* cretes) noexcept
{
    constexpr int nbPaires = 8;

    // Selections instead of a branch per phase, whose outcome no predictor could guess, so
    // that the samples run side by side in vector lanes.
    for (int i = 0; i < n; ++i)
    {
        float plusGrande = 0.0f;
        for (int r = 0; r < nbPaires; ++r)
            plusGrande = std::max (plusGrande, std::abs (paires[r * ecart + i]));

        // From the highest phase down, so that the lowest phase of the largest magnitude is
        // the one that stays.
        float apres = 0.0f, avant = 0.0f;
        for (int r = nbPaires - 1; r >= 0; --r)
        {
            const bool meilleure = std::abs (paires[r * ecart + i]) == plusGrande;
            const float suivante = std::abs (impaires[r * ecart + i + 1]);
            const float precedente = std::abs (r > 0 ? impaires[(r - 1) * ecart + i + 1] : impaires[(nbPaires - 1) * ecart + i]);
            apres = meilleure ? suivante : apres;
            avant = meilleure ? precedente : avant;
        }
        cretes[i] = std::max (plusGrande, std::max (apres, avant));
    }
}
