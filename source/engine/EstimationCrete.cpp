#include "engine/EstimationCrete.h"
#include "engine/VersionsProcesseur.h"

#include <cstdint>
#include <cstring>

namespace
{
// Eight consecutive samples. Vector arithmetic of the compiler: AVX registers in the v3 and v4
// versions, pairs of SSE registers in the version every x86-64 runs.
typedef float Huit __attribute__ ((vector_size (32)));
typedef int32_t HuitEntiers __attribute__ ((vector_size (32)));

// (Vectors this wide go through references: passed by value they would change the calling
// convention between the versions.)
inline void chargerAbs (Huit& v, const float* p) noexcept
{
    std::memcpy (&v, p, sizeof (Huit));
    v = (Huit) ((HuitEntiers) v & 0x7fffffff);
}
} // namespace

ORVANE_VERSIONS_PROCESSEUR
void estimerCretesVraies (const float* paires, const float* impaires, int ecart, int n, float* cretes) noexcept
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
        std::memcpy (cretes + i, &crete, sizeof (Huit));
    }
}
