#include "engine/Ecreteur.h"
#include "engine/Vecteurs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
// Eight consecutive oversampled values at a time. Every lane computes the same operations as a
// one-value-at-a-time loop, with no product fused into an addition, so the clipped values, the
// peaks and the ratio are the same bit for bit in every version.
typedef int32_t HuitEntiers __attribute__ ((vector_size (32)));
typedef int64_t QuatreEntiers __attribute__ ((vector_size (32)));

constexpr int32_t bitSigne = (int32_t) 0x80000000u;

inline void eleverA (Huit& m, const Huit& b) noexcept { m = m < b ? b : m; }

inline bool auMoinsUn (const HuitEntiers& masque) noexcept
{
    const auto q = (QuatreEntiers) masque;
    return (q[0] | q[1] | q[2] | q[3]) != 0;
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

/** Peaks and clipping, in place, of values j … j + 7 held in x; only the first `valides` are
    real (the others are zeros that name no host sample of the block). */
template <int Facteur, Mode mode>
__attribute__ ((always_inline)) inline void ecreterHuit (Huit& x, int j, int valides, const Rampe& r,
                                                         float* cretes, Huit& ratio) noexcept
{
    constexpr int decalage = Facteur == 8 ? 3 : Facteur == 4 ? 2 : Facteur == 2 ? 1 : 0;
    const Huit a = (Huit) ((HuitEntiers) x & ~bitSigne);

    // The largest magnitude of each run of Facteur lanes lands in the run's first lane.
    Huit m = a;
    if constexpr (Facteur >= 2)
        eleverA (m, __builtin_shufflevector (m, m, 1, 0, 3, 2, 5, 4, 7, 6));
    if constexpr (Facteur >= 4)
        eleverA (m, __builtin_shufflevector (m, m, 2, 3, 0, 1, 6, 7, 4, 5));
    if constexpr (Facteur >= 8)
        eleverA (m, __builtin_shufflevector (m, m, 4, 5, 6, 7, 0, 1, 2, 3));
    for (int l = 0; l < valides; l += Facteur)
    {
        float& crete = cretes[(j + l) >> decalage];
        crete = std::max (crete, m[l]);
    }

    if constexpr (mode != Mode::sansEcreteur)
    {
        const float s = r.seuilDebut, g = r.genouDebut;
        Huit u { s, s, s, s, s, s, s, s }, v { g, g, g, g, g, g, g, g };
        if constexpr (mode == Mode::rampe)
        {
            const HuitEntiers rang = j + HuitEntiers { 1, 2, 3, 4, 5, 6, 7, 8 };
            const Huit q = __builtin_convertvector (rang, Huit) / r.n;
            u = r.seuilDebut + r.pasSeuil * q;
            v = r.genouDebut + r.pasGenou * q;
        }
        const Huit debutGenou = u - v;
        const HuitEntiers ecrete = a > debutGenou;
        if (! auMoinsUn (ecrete))
            return;

        // Quadratic knee: slope 1 where it starts, slope 0 where it meets the threshold.
        const HuitEntiers dansGenou = (v > 0.0f) & (a < u + v);
        const Huit d = a - debutGenou;
        const Huit y = dansGenou ? a - d * d / (4.0f * v) : u;
        const Huit signe = (Huit) (((HuitEntiers) y & ~bitSigne) | ((HuitEntiers) x & bitSigne));
        eleverA (ratio, ecrete ? a / u : Huit {});
        x = ecrete ? signe : x;
    }
}

template <int Facteur, Mode mode>
__attribute__ ((always_inline)) inline void ecreterValeurs (float* valeurs, int n, const Rampe& r, float* cretes, Huit& ratio) noexcept
{
    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        Huit x;
        charger (x, valeurs + j);
        ecreterHuit<Facteur, mode> (x, j, 8, r, cretes, ratio);
        ranger (valeurs + j, x);
    }

    // Fewer than eight values left (only below ×8): through the same lanes, padded with zeros
    // whose results are dropped (a zero adds nothing to the ratio either).
    if (const int reste = n - j; reste > 0)
    {
        float tampon[8] {};
        std::copy (valeurs + j, valeurs + n, tampon);
        Huit x;
        charger (x, tampon);
        ecreterHuit<Facteur, mode> (x, j, reste, r, cretes, ratio);
        ranger (tampon, x);
        std::copy (tampon, tampon + reste, valeurs + j);
    }
}

template <int Facteur>
__attribute__ ((always_inline)) inline void ecreterSelonMode (Mode mode, float* valeurs, int n, const Rampe& r, float* cretes, Huit& ratio) noexcept
{
    switch (mode)
    {
        case Mode::sansEcreteur: ecreterValeurs<Facteur, Mode::sansEcreteur> (valeurs, n, r, cretes, ratio); break;
        case Mode::fixe:         ecreterValeurs<Facteur, Mode::fixe> (valeurs, n, r, cretes, ratio); break;
        case Mode::rampe:        ecreterValeurs<Facteur, Mode::rampe> (valeurs, n, r, cretes, ratio); break;
    }
}

__attribute__ ((always_inline)) inline float ecreter (float* valeurs, int n, int nbEtages,
                                                      float seuilDebut, float genouDebut, float seuil, float genou,
                                                      float* cretes) noexcept
{
    // With no change over the call, start + (end − start) × q is the start itself for every q:
    // the fixed mode skips the ramp without changing a value.
    const Mode mode = seuil <= 0.0f ? Mode::sansEcreteur
                      : (seuil == seuilDebut && genou == genouDebut) ? Mode::fixe
                                                                       : Mode::rampe;
    const Rampe r { seuilDebut, genouDebut, seuil - seuilDebut, genou - genouDebut, (float) n };
    Huit ratio {};

    switch (nbEtages)
    {
        case 0:  ecreterSelonMode<1> (mode, valeurs, n, r, cretes, ratio); break;
        case 1:  ecreterSelonMode<2> (mode, valeurs, n, r, cretes, ratio); break;
        case 2:  ecreterSelonMode<4> (mode, valeurs, n, r, cretes, ratio); break;
        default: ecreterSelonMode<8> (mode, valeurs, n, r, cretes, ratio); break;
    }

    float plusGrandRatio = 0.0f;
    for (int l = 0; l < 8; ++l)
        plusGrandRatio = std::max (plusGrandRatio, ratio[l]);
    return plusGrandRatio;
}

float ecreterPortable (float* v, int n, int e, float sd, float gd, float s, float g, float* c) noexcept { return ecreter (v, n, e, sd, gd, s, g, c); }
ORVANE_CIBLE_V3 float ecreterV3 (float* v, int n, int e, float sd, float gd, float s, float g, float* c) noexcept { return ecreter (v, n, e, sd, gd, s, g, c); }
ORVANE_CIBLE_V4 float ecreterV4 (float* v, int n, int e, float sd, float gd, float s, float g, float* c) noexcept { return ecreter (v, n, e, sd, gd, s, g, c); }
} // namespace

float ecreterCanal (VersionProcesseur version, float* valeurs, int n, int nbEtages,
                    float seuilDebut, float genouDebut, float seuil, float genou, float* cretes) noexcept
{
    return selonVersion (version, ecreterPortable, ecreterV3, ecreterV4) (valeurs, n, nbEtages, seuilDebut, genouDebut, seuil, genou, cretes);
}
}
