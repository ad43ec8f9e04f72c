#include "engine/EstimationCrete.h"
#include "engine/Vecteurs.h"

#include <cstdint>

namespace
{
// Eight consecutive samples at a time.
typedef int32_t HuitEntiers __attribute__ ((vector_size (32)));

inline void chargerAbs (Huit& v, const float* p) noexcept
{
    charger (v, p);
    v = (Huit) ((HuitEntiers) v & 0x7fffffff);
}

__attribute__ ((always_inline)) inline void estimer (const float* paires, const float* impaires, int ecart, int n, float* cretes) noexcept
{
    constexpr int nbPaires = 8;

    // Selections instead of a branch per phase, whose outcome no predictor could guess, so that
    // eight samples run side by side. The rows are padded past the block, so the last group of
    // eight may run past n.
    for (int i = 0; i < n; i += 8)
    {
        Huit pair[nbPaires];
        Huit plusGrande {};
        for (int r = 0; r < nbPaires; ++r)
        {
            chargerAbs (pair[r], paires + r * ecart + i);
            plusGrande = pair[r] > plusGrande ? pair[r] : plusGrande;
        }

        // From the highest phase down, so that the lowest phase of the largest magnitude is
        // the one that stays.
        Huit apres {}, avant {}, suivante, precedente;
        chargerAbs (precedente, impaires + (nbPaires - 1) * ecart + i + 1);
        for (int r = nbPaires - 1; r >= 0; --r)
        {
            suivante = precedente;
            chargerAbs (precedente, r > 0 ? impaires + (r - 1) * ecart + i + 1 : impaires + (nbPaires - 1) * ecart + i);
            const HuitEntiers meilleure = pair[r] == plusGrande;
            apres = meilleure ? suivante : apres;
            avant = meilleure ? precedente : avant;
        }

        const Huit voisines = apres > avant ? apres : avant;
        const Huit crete = voisines > plusGrande ? voisines : plusGrande;
        ranger (cretes + i, crete);
    }
}

void estimerPortable (const float* p, const float* i, int e, int n, float* c) noexcept { estimer (p, i, e, n, c); }
ORVANE_CIBLE_V3 void estimerV3 (const float* p, const float* i, int e, int n, float* c) noexcept { estimer (p, i, e, n, c); }
ORVANE_CIBLE_V4 void estimerV4 (const float* p, const float* i, int e, int n, float* c) noexcept { estimer (p, i, e, n, c); }
} // namespace

void estimerCretesVraies (VersionProcesseur version, const float* paires, const float* impaires, int ecart, int n, float* cretes) noexcept
{
    selonVersion (version, estimerPortable, estimerV3, estimerV4) (paires, impaires, ecart, n, cretes);
}
