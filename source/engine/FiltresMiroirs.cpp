#include "engine/FiltresMiroirs.h"

#include "engine/FiltresEnBloc.h"
#include "engine/Vecteurs.h"
#include "engine/VersionsProcesseur.h"

namespace FiltresMiroirs
{
Replis replier (const float* lignes, int pas, int nbLignes, int m)
{
    Replis r;
    r.nbLignes = nbLignes;
    r.nbPlis = (m + 1) / 2;
    r.m = m;
    for (int ligne = 0; ligne < nbLignes; ++ligne)
    {
        const float* c = lignes + ligne * pas;
        // Tap 0 has no partner (tap m is zero): it stays whole, applied apart to each filter, in
        // the first of its fold's two places (the second is unused).
        r.coefs.push_back (c[0]);
        r.coefs.push_back (0.0f);
        for (int j = 1; j < r.nbPlis; ++j)
        {
            r.coefs.push_back ((c[j] + c[m - j]) * 0.5f);
            r.coefs.push_back ((c[j] - c[m - j]) * 0.5f);
        }
    }
    for (const float coef : r.coefs)
        r.enQuatre.insert (r.enQuatre.end(), 4, coef);
    return r;
}

namespace
{
/** Temps vectors of L consecutive outputs for all Lignes rows at once: 2 × Lignes × Temps
    independent sums, enough to keep both multiply-add units busy, sharing each input sum and
    difference between the rows and each tap between the vectors. */
template <bool fusion, int L, int Temps, int Lignes>
__attribute__ ((always_inline)) inline void filtrerLignes (const Replis& replis, const float* x, int n,
                                                           float* const* directes, float* const* miroirs) noexcept
{
    using V = Vecteur<L>;
    static_assert (L * Temps <= FiltresEnBloc::tuileMax);
    const float* coefs = replis.coefs.data();
    const int nbPlis = replis.nbPlis;

    for (int i = 0; i < n; i += L * Temps)
    {
        V sommes[Lignes][Temps] {}, differences[Lignes][Temps] {};
        for (int j = 1; j < nbPlis; ++j)
        {
            V s[Temps], d[Temps];
            for (int t = 0; t < Temps; ++t)
            {
                V a, b;
                charger (a, x + i + t * L + j);
                charger (b, x + i + t * L + replis.m - j);
                s[t] = a + b;
                d[t] = a - b;
            }
            for (int r = 0; r < Lignes; ++r)
            {
                const int k = 2 * (r * nbPlis + j);
                for (int t = 0; t < Temps; ++t)
                    if constexpr (L == 4)
                    {
                        // A load each, rather than a load and a shuffle.
                        V cs, cd;
                        charger (cs, replis.enQuatre.data() + 4 * k);
                        charger (cd, replis.enQuatre.data() + 4 * k + 4);
                        sommes[r][t] += s[t] * cs;
                        differences[r][t] += d[t] * cd;
                    }
                    else
                    {
                        ajouterProduit<fusion> (sommes[r][t], s[t], coefs[k]);
                        ajouterProduit<fusion> (differences[r][t], d[t], coefs[k + 1]);
                    }
            }
        }
        // Tap 0 last, on its own sample of each window: folded with the zero tap it would bring
        // the direct filter the sample after its window, which it weighs zero only in exact
        // arithmetic, and which a block's last sample does not have yet.
        for (int t = 0; t < Temps; ++t)
        {
            V a, b;
            charger (a, x + i + t * L);
            charger (b, x + i + t * L + replis.m);
            for (int r = 0; r < Lignes; ++r)
            {
                const float c0 = coefs[2 * r * nbPlis];
                V directe = sommes[r][t] + differences[r][t], miroir = sommes[r][t] - differences[r][t];
                ajouterProduit<fusion> (directe, a, c0);
                ajouterProduit<fusion> (miroir, b, c0);
                ranger (directes[r] + i + t * L, directe);
                ranger (miroirs[r] + i + t * L, miroir);
            }
        }
    }
}

template <bool fusion, int L, int Temps>
__attribute__ ((always_inline)) inline void filtrerSelonLignes (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept
{
    if (r.nbLignes == 5)
        filtrerLignes<fusion, L, Temps, 5> (r, x, n, d, m);
    else
        filtrerLignes<fusion, L, Temps, 4> (r, x, n, d, m);
}

void filtrerPortable (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<false, 4, 1> (r, x, n, d, m); }
ORVANE_CIBLE_V3 void filtrerV3 (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<true, 8, 1> (r, x, n, d, m); }
ORVANE_CIBLE_V4 void filtrerV4 (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<true, 16, 2> (r, x, n, d, m); }
} // namespace

void filtrer (VersionProcesseur version, const Replis& replis, const float* x, int n, float* const* directes, float* const* miroirs) noexcept
{
    selonVersion (version, filtrerPortable, filtrerV3, filtrerV4) (replis, x, n, directes, miroirs);
}
}
