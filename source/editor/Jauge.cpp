/*
 * Moves a gauge one time step on: the bar jumps up at once and falls at a fixed rate, while the
 * hold keeps the last peak.
 */
#include "editor/Jauge.h"

#include <algorithm>
#include <cmath>

namespace
{
// How long a new peak stays held before the number follows the falling bar.
constexpr float dureeMaintienMax = 1.5f;

void avancer (EtatJauge& jauge, float x, float plancher, float chuteParSeconde, float dt)
{
    // From −10 with no signal, 0.1 s at 20 dB/s gives −12.
    jauge.niveau = std::max ({ plancher, x, jauge.niveau - chuteParSeconde * dt });
    if (x >= jauge.maintien)
    {
        jauge.maintien = x;
        jauge.dureeMaintien = 0.0f;
        return;
    }
    jauge.dureeMaintien += dt;
    // The timer is not reset here, so the hold tracks the bar until x reaches it again.
    if (jauge.dureeMaintien > dureeMaintienMax)
        jauge.maintien = jauge.niveau;
}
}

void avancerNiveau (EtatJauge& jauge, float d, float dt) { avancer (jauge, d, -60.0f, 20.0f, dt); }

void avancerReduction (EtatJauge& jauge, float r, float dt) { avancer (jauge, r, 0.0f, 15.0f, dt); }
