#include "engine/FiltresEnBloc.h"
#include "engine/VersionsProcesseur.h"

#include <cstring>

namespace FiltresEnBloc
{
namespace
{
/** One tile of Temps vectors of L consecutive outputs: Temps independent sums, each tap loaded
    once for all of them. */
template <int L, int Temps>
__attribute__ ((always_inline)) inline void tuile (const float* ligne, int nbPrises, const float* x, float* sorties) noexcept
{
    typedef float V __attribute__ ((vector_size (4 * L)));

    V somme[Temps] {};
    for (int j = 0; j < nbPrises; ++j)
    {
        const float c = ligne[j];
        for (int t = 0; t < Temps; ++t)
        {
            V entree;
            std::memcpy (&entree, x + t * L + j, sizeof (V));
            somme[t] += c * entree;
        }
    }
    for (int t = 0; t < Temps; ++t)
        std::memcpy (sorties + t * L, &somme[t], sizeof (V));
}

/** Large tiles, with enough independent sums to cover the multiply-add latency on both units,
    while a whole one fits in the block; then small ones, which overrun the block by less. */
template <int L, int Grandes, int Petites>
__attribute__ ((always_inline)) inline void filtrer (const float* ligne, int nbPrises, const float* x, int n, float* sorties) noexcept
{
    static_assert (Petites * L <= tuileMax);

    int i0 = 0;
    for (; i0 + Grandes * L <= n; i0 += Grandes * L)
        tuile<L, Grandes> (ligne, nbPrises, x + i0, sorties + i0);
    for (; i0 < n; i0 += Petites * L)
        tuile<L, Petites> (ligne, nbPrises, x + i0, sorties + i0);
}

// SSE has 16 registers of 4 lanes, AVX2 16 of 8, AVX-512 32 of 16.
void unePortable (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<4, 8, 4> (l, m, x, n, s); }
ORVANE_CIBLE_V3 void uneV3 (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<8, 8, 4> (l, m, x, n, s); }
ORVANE_CIBLE_V4 void uneV4 (const float* l, int m, const float* x, int n, float* s) noexcept { filtrer<16, 8, 2> (l, m, x, n, s); }
} // namespace

void uneLigne (const float* ligne, int nbPrises, const float* x, int n, float* sorties) noexcept
{
    selonVersion (unePortable, uneV3, uneV4) (ligne, nbPrises, x, n, sorties);
}
}
