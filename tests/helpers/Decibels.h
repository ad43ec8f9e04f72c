#pragma once

#include <algorithm>
#include <cmath>

/** A linear ratio in dB as a test measures it: floored at 1e-12 (-240 dB), far under anything a
    float signal holds, so that an exact match reads as a number rather than minus infinity. The
    product's conversions (engine/Decibels.h) end at -120 dB, which would hide what a test
    measures beyond it. */
inline double dB (double gain) { return 20.0 * std::log10 (std::max (1e-12, gain)); }
