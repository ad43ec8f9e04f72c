#include "engine/FiltresEnBloc.h"
#include "engine/VersionsProcesseur.h"

#include <cstring>

namespace FiltresEnBloc
{
namespace
{
/** Tiles of Temps vectors of L consecutive outputs: Temps independent sums, enough to keep both
    multiply-add units busy, each tap loaded once for all of them. */
template <int L, int Temps>
__attribute__ ((always_inline)) inline void filtrer (const float* ligne, int nbPrises, const float* x, int n, float* sorties) noexcept
{
    typedef float V __attribute__ ((vector_size (4 * L)));
    static_assert (Temps * L <= tuileMax);

    for (int i0 = 0; i0 < n; i0 += Temps * L)
    {
        V somme[Temps] {};
        for (int j = 0; j < nbPrises; ++j)
        {
            const float c = ligne[j];
            for (int t = 0; t < Temps; ++t)
            {
                V entree;
                std::memcpy (&entree, x + i0 + t * L + j, sizeof (V));
                somme[t] += c * entree;
            }
        }
        for (int t = 0; t < Temps; ++t)
            std::memcpy (sorties + i0 + t * L, &somme[t], sizeof (V));
    }
}

// SSE has 16 registers of 4 lanes, AVX2 16 of 8, AVX-512 32 of 16.
void unePortable (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<4, 4> (l, m, x, n, s); }
ORVANE_CIBLE_V3 void uneV3 (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<8, 4> (l, m, x, n, s); }
ORVANE_CIBLE_V4 void uneV4 (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<16, 2> (l, m, x, n, s); }
} // namespace

void uneLigne (const float* ligne, int nbPrises, const float* x, int n, float* sorties) noexcept
{
    selonVersion (unePortable, uneV3, uneV4) (ligne, nbPrises, x, n, sorties);
}
}
