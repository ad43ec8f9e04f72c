/*
 * Computes several FIR rows and their time-reversed twins in one pass over a block. The taps are
 * folded ahead of time by replier into a flat list; filtrer then picks the kernel for the
 * processor's version, which walks that list fold by fold, tile by tile. The layout replier writes
 * and the indexing in filtrerLignes must therefore change together. Nothing carries over between
 * calls: the caller owns the Replis and every buffer.
 */
#include "engine/FiltresMiroirs.h"

#include "engine/FiltresEnBloc.h"
#include "engine/Vecteurs.h"
#include "engine/VersionsProcesseur.h"

namespace FiltresMiroirs
{
Replis replier (const float* lignes, int pas, int nbPaires, int m, const float* huit, const float* zero)
{
    Replis r;
    r.nbPaires = nbPaires;
    r.avecPropres = huit != nullptr && zero != nullptr;
    r.m = m;
    // Fold-major, in the order the filter's loop meets them.
    for (int j = 1; j <= m / 2; ++j)
    {
        for (int paire = 0; paire < nbPaires; ++paire)
        {
            const float* c = lignes + paire * pas;
            // Taps 0.3 and 0.1 give s = 0.2 and d = 0.1: s + d restores 0.3 for the direct row, s
            // − d gives 0.1 for the mirror.
            r.coefs.push_back ((c[j] + c[m - j]) * 0.5f);
            r.coefs.push_back ((c[j] - c[m - j]) * 0.5f);
        }
        if (r.avecPropres)
        {
            // The two taps of a symmetric row are equal, so their mean is the tap itself and no
            // difference is stored.
            r.coefs.push_back ((huit[j] + huit[m - j]) * 0.5f);
            r.coefs.push_back ((zero[j - 1] + zero[m - j]) * 0.5f);
        }
    }
    if (r.avecPropres)
        r.centreDe0 = zero[m / 2];
    // Tap k lands at 4k to 4k + 3, where ajouterPli loads it. The middle tap stays out, as it is
    // added separately.
    for (const float coef : r.coefs)
        r.enQuatre.insert (r.enQuatre.end(), 4, coef);
    return r;
}

namespace
{
/** somme += v × the k-th folded tap. SSE has no broadcast from memory: it loads the tap four
    times over, which beats a load and a shuffle. */
template <bool fusion, typename V>
__attribute__ ((always_inline)) inline void ajouterPli (V& somme, const V& v, const Replis& replis, int k) noexcept
{
    if constexpr (voies<V> == 4)
    {
        V c;
        charger (c, replis.enQuatre.data() + 4 * k);
        somme += v * c;
    }
    else
        ajouterProduit<fusion> (somme, v, replis.coefs[(size_t) k]);
}

/** Temps vectors of L consecutive outputs for all the rows at once: enough independent sums to
    keep both multiply-add units busy, sharing each input sum and difference between the rows
    and each tap between the vectors. */
template <bool fusion, int L, int Temps, int Paires, bool propres>
__attribute__ ((always_inline)) inline void filtrerLignes (const Replis& replis, const float* x, int n,
                                                           float* const* directes, float* const* miroirs) noexcept
{
    using V = Vecteur<L>;
    // Callers leave room past the block for tuileMax samples only, and the last tile may start at
    // n − 1.
    static_assert (L * Temps <= FiltresEnBloc::tuileMax);
    constexpr int parPli = 2 * Paires + (propres ? 2 : 0);
    const int m = replis.m;

    for (int i = 0; i < n; i += L * Temps)
    {
        // Sums restart from zero for each tile, so no tile depends on another.
        V sommes[Paires][Temps] {}, differences[Paires][Temps] {}, huit[Temps] {}, zero[Temps] {};
        V precedente[Temps]; // x[i + j − 1], for phase 0's folds
        for (int t = 0; t < Temps; ++t)
            charger (precedente[t], x + i + t * L);

        // With m = 5 the folds are (1, 4) and (2, 3); tap 0 of the pairs is never read, being
        // zero.
        for (int j = 1; j <= m / 2; ++j)
        {
            // Both layouts hold 8 taps per fold (3 × 2 + 2, or 4 × 2), so fold 2 starts at k = 8.
            const int k = (j - 1) * parPli;
            for (int t = 0; t < Temps; ++t)
            {
                V a, b;
                charger (a, x + i + t * L + j);
                charger (b, x + i + t * L + m - j);
                dansUnRegistre (b);
                const V s = a + b, d = a - b;
                for (int r = 0; r < Paires; ++r)
                {
                    ajouterPli<fusion> (sommes[r][t], s, replis, k + 2 * r);
                    ajouterPli<fusion> (differences[r][t], d, replis, k + 2 * r + 1);
                }
                if constexpr (propres)
                {
                    ajouterPli<fusion> (huit[t], s, replis, k + 2 * Paires);
                    ajouterPli<fusion> (zero[t], precedente[t] + b, replis, k + 2 * Paires + 1);
                    // Must follow phase 0's sum, which needs the sample before a.
                    precedente[t] = a;
                }
            }
        }

        for (int t = 0; t < Temps; ++t)
        {
            const int o = i + t * L;
            for (int r = 0; r < Paires; ++r)
            {
                ranger (directes[r] + o, sommes[r][t] + differences[r][t]);
                ranger (miroirs[r] + o, sommes[r][t] - differences[r][t]);
            }
            if constexpr (propres)
            {
                // precedente now holds the middle sample, x[i + m / 2].
                ajouterProduit<fusion> (zero[t], precedente[t], replis.centreDe0);
                ranger (directes[Paires] + o, huit[t]);
                ranger (directes[Paires + 1] + o, zero[t]);
            }
        }
    }
}

template <bool fusion, int L, int Temps>
__attribute__ ((always_inline)) inline void filtrerSelonLignes (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept
{
    // The row count comes from this flag, not from nbPaires: replier must have been given 3 rows
    // with the two symmetric ones, 4 without, or k would go out of step.
    if (r.avecPropres)
        filtrerLignes<fusion, L, Temps, 3, true> (r, x, n, d, m);
    else
        filtrerLignes<fusion, L, Temps, 4, false> (r, x, n, d, m);
}

void filtrerPortable (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<false, 4, 1> (r, x, n, d, m); }
ORVANE_CIBLE_V3 void filtrerV3 (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<true, 8, 1> (r, x, n, d, m); }
// Tiles of 2 × 16 = 32 outputs, exactly tuileMax; the other versions use 8 and 4.
ORVANE_CIBLE_V4 void filtrerV4 (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<true, 16, 2> (r, x, n, d, m); }
} // namespace

void filtrer (VersionProcesseur version, const Replis& replis, const float* x, int n, float* const* directes, float* const* miroirs) noexcept
{
    selonVersion (version, filtrerPortable, filtrerV3, filtrerV4) (replis, x, n, directes, miroirs);
}
}
