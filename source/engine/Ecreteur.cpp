#include "engine/Ecreteur.h"
#include "engine/Vecteurs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Ecreteur
{
namespace
{
float versGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }
}

Cibles calculerCibles (const Reglages& r) noexcept
{
    Cibles c;
    c.gainPlafond = versGain (r.plafond < -12.0f ? -12.0f : std::min (0.0f, r.plafond));
    c.gainEntree = versGain (std::clamp (r.entree, -24.0f, 36.0f));

    // The threshold rises 9 dB above the ceiling across the balance; near the limiter end the
    // clipper would only ever touch what the limiter already holds, so it is switched off.
    const float k = std::clamp (r.caractere, 0.0f, 100.0f) / 100.0f;
    c.seuil = k >= 0.995f ? 0.0f : std::pow (10.0f, k * 9.0f / 20.0f) * c.gainPlafond;

    if (c.seuil > 0.0f)
    {
        const float s = std::clamp (r.douceur, 0.0f, 100.0f);
        c.genou = (1.0f - std::pow (10.0f, s * (-6.0f) / 100.0f / 20.0f)) * c.seuil;
    }
    return c;
}

namespace
{
// L consecutive oversampled values at a time: 8 in AVX, 4 in SSE, where wider vectors would have
// their comparisons split lane by lane. Every lane computes the same operations as a
// one-value-at-a-time loop, with no product fused into an addition, so the clipped values, the
// peaks and the ratio are the same bit for bit in every version.
constexpr int32_t bitSigne = (int32_t) 0x80000000u;

template <typename V>
inline void eleverA (V& m, const V& b) noexcept { m = m < b ? b : m; }

template <typename M>
inline bool auMoinsUn (const M& masque) noexcept
{
    int64_t moities[sizeof (M) / sizeof (int64_t)];
    std::memcpy (moities, &masque, sizeof (M));
    int64_t ou = 0;
    for (const int64_t m : moities)
        ou |= m;
    return ou != 0;
}

/** Raises each lane to the lane `D` away, in runs of 2D. */
template <int D, typename V>
inline void eleverAuVoisin (V& m) noexcept
{
    V voisin;
    if constexpr (voies<V> == 4)
        voisin = D == 1 ? __builtin_shufflevector (m, m, 1, 0, 3, 2) : __builtin_shufflevector (m, m, 2, 3, 0, 1);
    else if constexpr (D == 1)
        voisin = __builtin_shufflevector (m, m, 1, 0, 3, 2, 5, 4, 7, 6);
    else if constexpr (D == 2)
        voisin = __builtin_shufflevector (m, m, 2, 3, 0, 1, 6, 7, 4, 5);
    else
        voisin = __builtin_shufflevector (m, m, 4, 5, 6, 7, 0, 1, 2, 3);
    eleverA (m, voisin);
}

/** The threshold and knee of a call: fixed, or moving linearly over its n values. */
struct Rampe
{
    float seuilDebut, genouDebut, pasSeuil, pasGenou, n;
};

enum class Mode
{
    sansEcreteur, // clipper off: peaks only
    fixe,         // threshold and knee the same all through the call
    rampe         // threshold or knee moving over the call
};

/** Peaks and clipping, in place, of values j … j + L − 1 held in x; only the first `valides` are
    real (the others are zeros that name no host sample of the block). */
template <int L, int Facteur, Mode mode>
__attribute__ ((always_inline)) inline void ecreterVecteur (Vecteur<L>& x, int j, int valides, const Rampe& r,
                                                            float* cretes, Vecteur<L>& ratio) noexcept
{
    using V = Vecteur<L>;
    using M = Masque<L>;
    constexpr int decalage = Facteur == 8 ? 3 : Facteur == 4 ? 2
                                            : Facteur == 2   ? 1
                                                             : 0;
    const V a = (V) ((M) x & ~bitSigne);

    // The largest magnitude of each run of Facteur lanes (of all L, if fewer) lands in the run's
    // first lane; a host sample's two runs of four meet in its entry.
    V m = a;
    constexpr int run = Facteur < L ? Facteur : L;
    if constexpr (run >= 2)
        eleverAuVoisin<1> (m);
    if constexpr (run >= 4)
        eleverAuVoisin<2> (m);
    if constexpr (run >= 8)
        eleverAuVoisin<4> (m);
    for (int l = 0; l < valides; l += run)
    {
        float& crete = cretes[(j + l) >> decalage];
        crete = std::max (crete, m[l]);
    }

    if constexpr (mode != Mode::sansEcreteur)
    {
        V u = V {} + r.seuilDebut, v = V {} + r.genouDebut;
        if constexpr (mode == Mode::rampe)
        {
            M rang;
            for (int l = 0; l < L; ++l)
                rang[l] = j + l + 1;
            const V q = __builtin_convertvector(rang, V) / r.n;
            u = r.seuilDebut + r.pasSeuil * q;
            v = r.genouDebut + r.pasGenou * q;
        }
        const V debutGenou = u - v;
        const M ecrete = a > debutGenou;
        if (! auMoinsUn (ecrete))
            return;

        // Quadratic knee: slope 1 where it starts, slope 0 where it meets the threshold.
        const M dansGenou = (v > 0.0f) & (a < u + v);
        const V d = a - debutGenou;
        const V y = dansGenou ? a - d * d / (4.0f * v) : u;
        const V signe = (V) (((M) y & ~bitSigne) | ((M) x & bitSigne));
        eleverA (ratio, ecrete ? a / u : V {});
        x = ecrete ? signe : x;
    }
}

template <int L, int Facteur, Mode mode>
__attribute__ ((always_inline)) inline void ecreterValeurs (float* valeurs, int n, const Rampe& r, float* cretes, Vecteur<L>& ratio) noexcept
{
    int j = 0;
    for (; j + L <= n; j += L)
    {
        Vecteur<L> x;
        charger (x, valeurs + j);
        ecreterVecteur<L, Facteur, mode> (x, j, L, r, cretes, ratio);
        ranger (valeurs + j, x);
    }

    // Fewer than L values left (only at low factors): through the same lanes, padded with zeros
    // whose results are dropped (a zero adds nothing to the ratio either).
    if (const int reste = n - j; reste > 0)
    {
        float tampon[L] {};
        std::copy (valeurs + j, valeurs + n, tampon);
        Vecteur<L> x;
        charger (x, tampon);
        ecreterVecteur<L, Facteur, mode> (x, j, reste, r, cretes, ratio);
        ranger (tampon, x);
        std::copy (tampon, tampon + reste, valeurs + j);
    }
}

template <int L, int Facteur>
__attribute__ ((always_inline)) inline void ecreterSelonMode (Mode mode, float* valeurs, int n, const Rampe& r, float* cretes, Vecteur<L>& ratio) noexcept
{
    switch (mode)
    {
        case Mode::sansEcreteur: ecreterValeurs<L, Facteur, Mode::sansEcreteur> (valeurs, n, r, cretes, ratio); break;
        case Mode::fixe: ecreterValeurs<L, Facteur, Mode::fixe> (valeurs, n, r, cretes, ratio); break;
        case Mode::rampe: ecreterValeurs<L, Facteur, Mode::rampe> (valeurs, n, r, cretes, ratio); break;
    }
}

template <int L>
__attribute__ ((always_inline)) inline float ecreter (float* valeurs, int n, int nbEtages,
                                                      float seuilDebut, float genouDebut, float seuil, float genou,
                                                      float* cretes) noexcept
{
    // With no change over the call, start + (end − start) × q is the start itself for every q:
    // the fixed mode skips the ramp without changing a value.
    const Mode mode = seuil <= 0.0f                                  ? Mode::sansEcreteur
                      : (seuil == seuilDebut && genou == genouDebut) ? Mode::fixe
                                                                     : Mode::rampe;
    const Rampe r { seuilDebut, genouDebut, seuil - seuilDebut, genou - genouDebut, (float) n };
    Vecteur<L> ratio {};

    switch (nbEtages)
    {
        case 0: ecreterSelonMode<L, 1> (mode, valeurs, n, r, cretes, ratio); break;
        case 1: ecreterSelonMode<L, 2> (mode, valeurs, n, r, cretes, ratio); break;
        case 2: ecreterSelonMode<L, 4> (mode, valeurs, n, r, cretes, ratio); break;
        default: ecreterSelonMode<L, 8> (mode, valeurs, n, r, cretes, ratio); break;
    }

    float plusGrandRatio = 0.0f;
    for (int l = 0; l < L; ++l)
        plusGrandRatio = std::max (plusGrandRatio, ratio[l]);
    return plusGrandRatio;
}

float ecreterPortable (float* v, int n, int e, float sd, float gd, float s, float g, float* c) noexcept { return ecreter<4> (v, n, e, sd, gd, s, g, c); }
ORVANE_CIBLE_V3 float ecreterV3 (float* v, int n, int e, float sd, float gd, float s, float g, float* c) noexcept { return ecreter<8> (v, n, e, sd, gd, s, g, c); }
ORVANE_CIBLE_V4 float ecreterV4 (float* v, int n, int e, float sd, float gd, float s, float g, float* c) noexcept { return ecreter<8> (v, n, e, sd, gd, s, g, c); }
} // namespace

float ecreterCanal (VersionProcesseur version, float* valeurs, int n, int nbEtages,
                    float seuilDebut, float genouDebut, float seuil, float genou, float* cretes) noexcept
{
    return selonVersion (version, ecreterPortable, ecreterV3, ecreterV4) (valeurs, n, nbEtages, seuilDebut, genouDebut, seuil, genou, cretes);
}
}
