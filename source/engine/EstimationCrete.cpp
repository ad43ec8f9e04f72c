#include "engine/EstimationCrete.h"
#include "engine/Vecteurs.h"

namespace
{
template <int L>
__attribute__ ((always_inline)) inline void chargerAbs (Vecteur<L>& v, const float* p) noexcept
{
    charger (v, p);
    v = (Vecteur<L>) ((Masque<L>) v & 0x7fffffff);
}

/** L consecutive samples at a time: 8 in AVX, 4 in SSE, where wider vectors would be split
    lane by lane for their comparisons. */
template <int L>
__attribute__ ((always_inline)) inline void estimer (const float* paires, const float* impaires, int ecart, int n, float* cretes) noexcept
{
    using V = Vecteur<L>;
    using M = Masque<L>;
    constexpr int nbPaires = 8;

    // Selections instead of a branch per phase, whose outcome no predictor could guess, so that
    // L samples run side by side. The rows are padded past the block, so the last group may run
    // past n.
    for (int i = 0; i < n; i += L)
    {
        V pair[nbPaires];
        V plusGrande {};
        for (int r = 0; r < nbPaires; ++r)
        {
            chargerAbs<L> (pair[r], paires + r * ecart + i);
            plusGrande = pair[r] > plusGrande ? pair[r] : plusGrande;
        }

        // From the highest phase down, so that the lowest phase of the largest magnitude is
        // the one that stays.
        V apres {}, avant {}, suivante, precedente;
        chargerAbs<L> (precedente, impaires + (nbPaires - 1) * ecart + i + 1);
        for (int r = nbPaires - 1; r >= 0; --r)
        {
            suivante = precedente;
            chargerAbs<L> (precedente, r > 0 ? impaires + (r - 1) * ecart + i + 1 : impaires + (nbPaires - 1) * ecart + i);
            const M meilleure = pair[r] == plusGrande;
            apres = meilleure ? suivante : apres;
            avant = meilleure ? precedente : avant;
        }

        const V voisines = apres > avant ? apres : avant;
        const V crete = voisines > plusGrande ? voisines : plusGrande;
        ranger (cretes + i, crete);
    }
}

void estimerPortable (const float* p, const float* i, int e, int n, float* c) noexcept { estimer<4> (p, i, e, n, c); }
ORVANE_CIBLE_V3 void estimerV3 (const float* p, const float* i, int e, int n, float* c) noexcept { estimer<8> (p, i, e, n, c); }
ORVANE_CIBLE_V4 void estimerV4 (const float* p, const float* i, int e, int n, float* c) noexcept { estimer<8> (p, i, e, n, c); }
} // namespace

void estimerCretesVraies (VersionProcesseur version, const float* paires, const float* impaires, int ecart, int n, float* cretes) noexcept
{
    selonVersion (version, estimerPortable, estimerV3, estimerV4) (paires, impaires, ecart, n, cretes);
}
