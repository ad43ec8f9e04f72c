/*
 * Synthesises a repeatable stereo test signal in two passes, first summing the parts and tracking
 * the peak, then scaling.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

/** One second of stereo program: drums, noise and a bass, at a sample peak of `crete`. */
inline std::vector<std::vector<float>> programme (double taux, float crete)
{
    const double pi = std::acos (-1.0);
    std::vector<std::vector<float>> canaux (2, std::vector<float> ((size_t) taux));
    /* Fixed seed: same noise every run. Channel 1 continues the sequence, so its noise differs
       from channel 0's. */
    std::mt19937 hasard (3u);
    float plusGrand = 0.0f;
    for (size_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < canaux[k].size(); ++i)
        {
            const double t = (double) i / taux;
            const double temps = std::fmod (t, 0.25);
            const double kick = std::exp (-temps * 12.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-temps * 30.0)) * temps);
            /* Noise within ±0.5, decaying to e^-5 (about 0.007) before the next hit 125 ms later. */
            const double bruit = ((double) hasard() / 4294967296.0 - 0.5) * std::exp (-std::fmod (t, 0.125) * 40.0);
            const double basse = std::sin (2.0 * pi * (k == 0 ? 55.0 : 55.4) * t) + 0.3 * std::sin (2.0 * pi * 165.0 * t);
            canaux[k][i] = (float) (kick + bruit + 0.4 * basse);
            plusGrand = std::max (plusGrand, std::abs (canaux[k][i]));
        }
    /* One peak shared by both channels preserves their balance; only the louder one must reach
       `crete`. */
    for (auto& c : canaux)
        for (auto& x : c)
            x *= crete / plusGrand;
    return canaux;
}
