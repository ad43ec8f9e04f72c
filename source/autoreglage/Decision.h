#pragma once

#include "autoreglage/Simulation.h"

#include <functional>

namespace mirelda::autoreglage
{
/** dB of peaks removed above which a result removes too much: the gain is lowered, and the
    summary says so. */
inline constexpr double ecrasementTrop = 8.05;

/** The chosen input gain and what led to it. */
struct Decision
{
    bool deja = false;       // the capture was already at or above the loud threshold
    bool limite = false;     // the gain was held by the peak bound, the +24 dB end or the reduction limit
    double gain = 0.0;       // dB, a multiple of 0.1 in [0, 24]
    double sonieEntree = 0.0; // loudness of the capture itself, LUFS
    Simulation sortie {};    // the engine's outcome at the chosen gain
    double ecrasement = 0.0; // the larger of the gained peak's overshoot of −1 dBTP and the reduction, dB
};

/** Picks the input gain that brings the output to −10 LUFS without removing more than 8 dB of
    peaks. simuler gives the engine's outcome at a gain (a multiple of 0.1 dB in [0, 24]). */
Decision decider (double sonieEntree, const std::function<Simulation (double)>& simuler);
}
