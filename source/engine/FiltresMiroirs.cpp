#include "engine/FiltresMiroirs.h"

#include "engine/FiltresEnBloc.h"
#include "engine/VersionsProcesseur.h"

#include <cstring>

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
        for (int j = 0; j < r.nbPlis; ++j)
        {
            const float oppose = j > 0 ? c[m - j] : 0.0f;
            r.coefs.push_back ((c[j] + oppose) * 0.5f);
            r.coefs.push_back ((c[j] - oppose) * 0.5f);
        }
    }
    return r;
}

namespace
{
/** Vectors of L consecutive outputs for all Lignes rows at once: 2 × Lignes independent sums,
    enough to keep both multiply-add units busy, sharing each input sum and difference. */
template <int L, int Lignes>
__attribute__ ((always_inline)) inline void filtrerLignes (const Replis& replis, const float* x, int n,
                                                           float* const* directes, float* const* miroirs) noexcept
{
    typedef float V __attribute__ ((vector_size (4 * L)));
    static_assert (L <= FiltresEnBloc::tuileMax);
    const float* coefs = replis.coefs.data();
    const int nbPlis = replis.nbPlis;

    for (int i = 0; i < n; i += L)
    {
        V sommes[Lignes] {}, differences[Lignes] {};
        for (int j = 0; j < nbPlis; ++j)
        {
            V a, b;
            std::memcpy (&a, x + i + j, sizeof (V));
            std::memcpy (&b, x + i + replis.m - j, sizeof (V));
            const V s = a + b, d = a - b;
            for (int r = 0; r < Lignes; ++r)
            {
                sommes[r] += coefs[2 * (r * nbPlis + j)] * s;
                differences[r] += coefs[2 * (r * nbPlis + j) + 1] * d;
            }
        }
        for (int r = 0; r < Lignes; ++r)
        {
            const V directe = sommes[r] + differences[r], miroir = sommes[r] - differences[r];
            std::memcpy (directes[r] + i, &directe, sizeof (V));
            std::memcpy (miroirs[r] + i, &miroir, sizeof (V));
        }
    }
}

template <int L>
__attribute__ ((always_inline)) inline void filtrerSelonLignes (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept
{
    if (r.nbLignes == 5)
        filtrerLignes<L, 5> (r, x, n, d, m);
    else
        filtrerLignes<L, 4> (r, x, n, d, m);
}

void filtrerPortable (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<4> (r, x, n, d, m); }
ORVANE_CIBLE_V3 void filtrerV3 (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<8> (r, x, n, d, m); }
ORVANE_CIBLE_V4 void filtrerV4 (const Replis& r, const float* x, int n, float* const* d, float* const* m) noexcept { filtrerSelonLignes<16> (r, x, n, d, m); }
} // namespace

void filtrer (const Replis& replis, const float* x, int n, float* const* directes, float* const* miroirs) noexcept
{
    switch (versionProcesseur())
    {
        case VersionProcesseur::v4: filtrerV4 (replis, x, n, directes, miroirs); break;
        case VersionProcesseur::v3: filtrerV3 (replis, x, n, directes, miroirs); break;
        case VersionProcesseur::portable: filtrerPortable (replis, x, n, directes, miroirs); break;
    }
}
}
