#pragma once

#include "autoreglage/Simulation.h"
#include "parametres/Definitions.h"

#include <cmath>
#include <functional>

namespace mirelda::autoreglage
{
/** dB of peaks a result may remove: the gained input's overshoot of the ceiling, or the
    reduction the engine applies. */
inline constexpr double ecrasementPermis = 8.0;

/** dB of peaks removed above which a result removes too much (with room for the rounding of the
    gain's step): the gain is lowered, and the summary says so. */
inline constexpr double ecrasementTrop = ecrasementPermis + 0.05;

/** dB: the largest gain, the top of the plug-in's Input. */
inline constexpr double gainMax = definitionParametre (ids::entree)->fin;

/** dB: the smallest gain a target may take, where attenuating becomes silencing. */
inline constexpr double gainMin = -60.0;

/** Rounds to the 0.1 dB step of the input gain, halves away from zero. */
inline double auDixieme (double x)
{
    return std::round (x * 10.0) / 10.0;
}

/** What the decision aims at. The plug-in's Auto aims at −10 LUFS under −1 dBTP with its Input
    control, which only raises the level; the headless host aims at any target and may lower the
    level before the plug-in, so its gain may be negative. */
struct Visee
{
    double cible = -10.0;         // LUFS wanted at the output
    double plafond = plafondAuto; // dBTP the engine holds
    bool attenuation = false;     // gains under 0 dB are possible
};

/** The chosen input gain and what led to it. */
struct Decision
{
    bool deja = false;        // the capture was already at or above the loud threshold
    bool limite = false;      // the gain was held by the peak bound, the +24 dB end or the reduction limit
    double gain = 0.0;        // dB, a multiple of 0.1, at most 24; under 0 only with attenuation
    double sonieEntree = 0.0; // loudness of the capture itself, LUFS
    Simulation sortie {};     // the engine's outcome at the chosen gain
    double ecrasement = 0.0;  // the larger of the gained peak's overshoot of the ceiling and the reduction, dB
};

/** Picks the gain that brings the output to the target without removing more than 8 dB of peaks.
    simuler gives the engine's outcome at a gain (a multiple of 0.1 dB, at most 24). */
Decision decider (double sonieEntree, const std::function<Simulation (double)>& simuler, const Visee& visee = {});
}
