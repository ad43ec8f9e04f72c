#include "engine/Ecreteur.h"

#include <algorithm>
#include <cmath>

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

float ecreterCanal (float* valeurs, int n, int nbEtages,
                    float seuilDebut, float genouDebut, float seuil, float genou,
                    float* cretes) noexcept
{
    float ratio = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        const float x = valeurs[j];
        const float a = std::abs (x);
        float& crete = cretes[j >> nbEtages];
        crete = std::max (crete, a);

        if (seuil <= 0.0f)
            continue;

        const float q = (float) (j + 1) / (float) n;
        const float u = seuilDebut + (seuil - seuilDebut) * q;
        const float v = genouDebut + (genou - genouDebut) * q;
        const float debutGenou = u - v;
        if (a > debutGenou)
        {
            // Quadratic knee: slope 1 where it starts, slope 0 where it meets the threshold.
            const float y = (v > 0.0f && a < u + v) ? a - (a - debutGenou) * (a - debutGenou) / (4.0f * v) : u;
            valeurs[j] = std::copysign (y, x);
            ratio = std::max (ratio, a / u);
        }
    }
    return ratio;
}
}
