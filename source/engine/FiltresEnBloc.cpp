#include "engine/FiltresEnBloc.h"
#include "engine/Vecteurs.h"
#include "engine/VersionsProcesseur.h"

namespace FiltresEnBloc
{
namespace
{
/** One tile of Temps vectors of L consecutive outputs: Temps independent sums, each row of
    taps loaded once for all of them, each input broadcast to a whole vector. */
template <bool fusion, int L, int Temps>
__attribute__ ((always_inline)) inline void tuile (const LigneEtalee& ligne, const float* x, float* sorties) noexcept
{
    using V = Vecteur<L>;
    static_assert (L <= voiesMax);

    V somme[Temps] {};
    const int nbRangees = ligne.getNbPrises() + L - 1;
    for (int d = 0; d < nbRangees; ++d)
    {
        V prises;
        charger (prises, ligne.rangee (d));
        for (int t = 0; t < Temps; ++t)
            ajouterProduit<fusion> (somme[t], prises, x[t * L + d]);
    }
    for (int t = 0; t < Temps; ++t)
        ranger (sorties + t * L, somme[t]);
}

/** Large tiles, with enough independent sums to cover the multiply-add latency on both units,
    while a whole one fits in the block; then small ones, which overrun the block by less. */
template <bool fusion, int L, int Grandes, int Petites>
__attribute__ ((always_inline)) inline void filtrer (const LigneEtalee& ligne, const float* x, int n, float* sorties) noexcept
{
    static_assert (Petites * L <= tuileMax);

    int i0 = 0;
    for (; i0 + Grandes * L <= n; i0 += Grandes * L)
        tuile<fusion, L, Grandes> (ligne, x + i0, sorties + i0);
    for (; i0 < n; i0 += Petites * L)
        tuile<fusion, L, Petites> (ligne, x + i0, sorties + i0);
}

// SSE has 16 registers of 4 lanes, AVX2 16 of 8, AVX-512 32 of 16.
void unePortable (const LigneEtalee& l, const float* x, int n, float* s) noexcept { filtrer<false, 4, 8, 4> (l, x, n, s); }
ORVANE_CIBLE_V3 void uneV3 (const LigneEtalee& l, const float* x, int n, float* s) noexcept { filtrer<true, 8, 8, 4> (l, x, n, s); }
ORVANE_CIBLE_V4 void uneV4 (const LigneEtalee& l, const float* x, int n, float* s) noexcept { filtrer<true, 16, 8, 2> (l, x, n, s); }
} // namespace

void LigneEtalee::preparer (const float* ligne, int prises)
{
    nbPrises = prises;
    rangees.assign ((std::size_t) (prises + voiesMax - 1), Rangee {});
    for (int d = 0; d < prises + voiesMax - 1; ++d)
        for (int l = 0; l < voiesMax; ++l)
            if (d - l >= 0 && d - l < prises)
                rangees[(std::size_t) d].voies[l] = ligne[d - l];
}

void uneLigne (VersionProcesseur version, const LigneEtalee& ligne, const float* x, int n, float* sorties) noexcept
{
    selonVersion (version, unePortable, uneV3, uneV4) (ligne, x, n, sorties);
}
}
