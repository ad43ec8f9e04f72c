#include "engine/ConvolutionDemiBande.h"
#include "engine/Vecteurs.h"
#include "engine/VersionsProcesseur.h"

#include <algorithm>
#include <cstdint>

namespace
{
/** The vectors of outputs that start at each of `debuts`, their sums side by side. */
template <typename V, int K>
__attribute__ ((always_inline)) inline void vecteurs (const float* x, const float* coefs, int nbCoefs, int ecart, float* y, const int (&debuts)[K]) noexcept
{
    V s[K] {};
    for (int j = 0; j < nbCoefs; ++j)
        for (int k = 0; k < K; ++k)
        {
            V a, b;
            charger (a, x + debuts[k] + j);
            charger (b, x + debuts[k] + ecart - j);
            s[k] += (a + b) * coefs[j];
        }
    for (int k = 0; k < K; ++k)
        ranger (y + debuts[k], s[k]);
}

/** Tiles of four vectors of outputs, whose four independent sums hide the latency of the
    additions; then single vectors of Grand, then of Petit, then single outputs. */
template <typename Grand, typename Petit>
__attribute__ ((always_inline)) inline void convoluer (const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int n) noexcept
{
    constexpr int L = voies<Grand>;
    int i = 0;

    for (; i + 4 * L <= n; i += 4 * L)
    {
        Grand s0 {}, s1 {}, s2 {}, s3 {};

        for (int j = 0; j < nbCoefs; ++j)
        {
            const float* avant = x + i + j;
            const float* apres = x + i + ecart - j;
            const float c = coefs[j];
            Grand a0, a1, a2, a3, b0, b1, b2, b3;
            charger (a0, avant);
            charger (a1, avant + L);
            charger (a2, avant + 2 * L);
            charger (a3, avant + 3 * L);
            charger (b0, apres);
            charger (b1, apres + L);
            charger (b2, apres + 2 * L);
            charger (b3, apres + 3 * L);
            s0 += (a0 + b0) * c;
            s1 += (a1 + b1) * c;
            s2 += (a2 + b2) * c;
            s3 += (a3 + b3) * c;
        }

        ranger (y + i, s0);
        ranger (y + i + L, s1);
        ranger (y + i + 2 * L, s2);
        ranger (y + i + 3 * L, s3);
    }

    for (; i + L <= n; i += L)
        vecteurs<Grand> (x, coefs, nbCoefs, ecart, y, { i });

    for (; i + voies<Petit> <= n; i += voies<Petit>)
        vecteurs<Petit> (x, coefs, nbCoefs, ecart, y, { i });

    for (; i < n; ++i)
    {
        float s = 0.0f;

        for (int j = 0; j < nbCoefs; ++j)
            s += (x[i + j] + x[i + ecart - j]) * coefs[j];

        y[i] = s;
    }
}

/* The AVX-512 version. Loaded where they lie, 16 inputs span two cache lines (unless they start
   one), which costs as much as two loads: the loads bound the tiles above. Here a tile starts at
   an output i where x + i starts a 64-byte line. Over 16 consecutive taps j, its inputs before
   the centre, x + i + j + 16 k, then all lie in K + 1 lines loaded once, each vector two
   neighbouring lines shifted by j mod 16 lanes: a shuffle instead of a load. The inputs after
   it, x + i + ecart - j + 16 k, shift the other way from a lane that depends on ecart: they are
   still loaded where they lie, which leaves the loads and the arithmetic units about equally
   busy (shuffled too, they would make the shuffles the bound). Each output's sum is the same. */

/** Step S of a run of 16 taps, and the following ones while taps remain (`reste`). */
template <int S, int K>
ORVANE_CIBLE_V4 __attribute__ ((always_inline)) inline void pasAligne (Seize (&s)[K], const Seize (&blocs)[K + 1], const float* apres, const float* coefs, int reste) noexcept
{
    if constexpr (S < voies<Seize>)
    {
        if (S >= reste)
            return;

        const float c = coefs[S];

        for (int k = 0; k < K; ++k)
        {
            Seize a, b;
            decaler<S> (a, blocs[k], blocs[k + 1]);
            charger (b, apres - S + voies<Seize> * k);
            s[k] += (a + b) * c;
        }

        pasAligne<S + 1> (s, blocs, apres, coefs, reste);
    }
}

/** K vectors of outputs from i, where x + i starts a 64-byte line; `blocs`, the K + 1 lines. */
template <int K>
ORVANE_CIBLE_V4 __attribute__ ((always_inline)) inline void tuileAlignee (const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int i) noexcept
{
    constexpr int L = voies<Seize>;
    const float* avant = x + i;
    const float* apres = x + i + ecart;
    Seize s[K] {};

    for (int j = 0; j < nbCoefs; j += L)
    {
        const int reste = nbCoefs - j;
        Seize blocs[K + 1];

        for (int k = 0; k < K; ++k)
            chargerAligne (blocs[k], avant + j + L * k);

        // Of the last block, the steps shift in at most its first 15 lanes, fewer in the last
        // run: reading no more keeps every read inside x.
        chargerDebut (blocs[K], avant + j + L * K, std::min (reste, L) - 1);

        pasAligne<0> (s, blocs, apres - j, coefs + j, reste);
    }

    for (int k = 0; k < K; ++k)
        ranger (y + i + L * k, s[k]);
}

/** Tiles of 6 vectors (measured faster than 4 or 8), then one each of 4, 2 and 1 as the outputs
    left require. The outputs before the first tile and after the last are two more vectors,
    which overlap the tiles: an output computed twice comes out with the same bits. */
ORVANE_CIBLE_V4 void convolutionV4 (const float* x, const float* c, int m, int e, float* y, int n) noexcept
{
    constexpr int L = voies<Seize>;
    const int debut = (int) ((0 - reinterpret_cast<std::uintptr_t> (x) / sizeof (float)) % L);

    if (n < debut + L)
    {
        convoluer<Seize, Huit> (x, c, m, e, y, n);
        return;
    }

    int i = debut;

    for (; i + 6 * L <= n; i += 6 * L)
        tuileAlignee<6> (x, c, m, e, y, i);

    if (i + 4 * L <= n)
    {
        tuileAlignee<4> (x, c, m, e, y, i);
        i += 4 * L;
    }

    if (i + 2 * L <= n)
    {
        tuileAlignee<2> (x, c, m, e, y, i);
        i += 2 * L;
    }

    if (i + L <= n)
    {
        tuileAlignee<1> (x, c, m, e, y, i);
        i += L;
    }

    if (debut > 0 || i < n)
        vecteurs<Seize> (x, c, m, e, y, { 0, n - L });
}

void convolutionPortable (const float* x, const float* c, int m, int e, float* y, int n) noexcept { convoluer<Quatre, Quatre> (x, c, m, e, y, n); }
ORVANE_CIBLE_V3 void convolutionV3 (const float* x, const float* c, int m, int e, float* y, int n) noexcept { convoluer<Huit, Huit> (x, c, m, e, y, n); }
} // namespace

void convolutionDemiBande (VersionProcesseur version, const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int n) noexcept
{
    selonVersion (version, convolutionPortable, convolutionV3, convolutionV4) (x, coefs, nbCoefs, ecart, y, n);
}
