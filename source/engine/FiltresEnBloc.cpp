#include "engine/FiltresEnBloc.h"
#include "engine/VersionsProcesseur.h"

#include <cstring>

namespace FiltresEnBloc
{
namespace
{
/** Tiles of Temps vectors of L consecutive outputs for each of Lignes rows: Temps × Lignes
    independent sums, enough to keep both multiply-add units busy, few enough to stay in the
    registers with the Temps inputs they share. */
template <int L, int Temps, int Lignes>
__attribute__ ((always_inline)) inline void filtrer (const float* lignes, int pas, int nbLignes, int nbPrises,
                                                     const float* x, int n, float* sorties, int ecart) noexcept
{
    typedef float V __attribute__ ((vector_size (4 * L)));
    static_assert (Temps * L <= tuileMax);

    for (int r0 = 0; r0 < nbLignes; r0 += Lignes)
        for (int i0 = 0; i0 < n; i0 += Temps * L)
        {
            V somme[Lignes][Temps] {};
            for (int j = 0; j < nbPrises; ++j)
            {
                V entree[Temps];
                for (int t = 0; t < Temps; ++t)
                    std::memcpy (&entree[t], x + i0 + t * L + j, sizeof (V));
                for (int r = 0; r < Lignes; ++r)
                {
                    const float c = lignes[(r0 + r) * pas + j];
                    for (int t = 0; t < Temps; ++t)
                        somme[r][t] += c * entree[t];
                }
            }
            for (int r = 0; r < Lignes; ++r)
                for (int t = 0; t < Temps; ++t)
                    std::memcpy (sorties + (r0 + r) * ecart + i0 + t * L, &somme[r][t], sizeof (V));
        }
}

// Eight rows: SSE has 16 registers of 4 lanes, AVX2 16 of 8, AVX-512 32 of 16.
void huitPortable (const float* l, int p, int m, const float* x, int n, float* s, int e) noexcept { filtrer<4, 3, 2> (l, p, 8, m, x, n, s, e); }
ORVANE_CIBLE_V3 void huitV3 (const float* l, int p, int m, const float* x, int n, float* s, int e) noexcept { filtrer<8, 4, 2> (l, p, 8, m, x, n, s, e); }
ORVANE_CIBLE_V4 void huitV4 (const float* l, int p, int m, const float* x, int n, float* s, int e) noexcept { filtrer<16, 2, 4> (l, p, 8, m, x, n, s, e); }

void unePortable (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<4, 4, 1> (l, 0, 1, m, x, n, s, 0); }
ORVANE_CIBLE_V3 void uneV3 (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<8, 4, 1> (l, 0, 1, m, x, n, s, 0); }
ORVANE_CIBLE_V4 void uneV4 (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<16, 2, 1> (l, 0, 1, m, x, n, s, 0); }
} // namespace

void huitLignes (const float* lignes, int pas, int nbPrises, const float* x, int n, float* sorties, int ecart) noexcept
{
    switch (versionProcesseur())
    {
        case VersionProcesseur::v4: huitV4 (lignes, pas, nbPrises, x, n, sorties, ecart); break;
        case VersionProcesseur::v3: huitV3 (lignes, pas, nbPrises, x, n, sorties, ecart); break;
        case VersionProcesseur::portable: huitPortable (lignes, pas, nbPrises, x, n, sorties, ecart); break;
    }
}

void uneLigne (const float* ligne, int nbPrises, const float* x, int n, float* sorties) noexcept
{
    switch (versionProcesseur())
    {
        case VersionProcesseur::v4: uneV4 (ligne, nbPrises, x, n, sorties); break;
        case VersionProcesseur::v3: uneV3 (ligne, nbPrises, x, n, sorties); break;
        case VersionProcesseur::portable: unePortable (ligne, nbPrises, x, n, sorties); break;
    }
}
}
