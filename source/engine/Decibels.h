#pragma once

#include <algorithm>
#include <cmath>

// A gain in decibels, by the product's two rules, in the precision of the caller (the engine's
// meters, the editor's gauges and the host's picture are float). Both take a gain of 1e-6
// (−120 dB) as the end of the scale, far under the lowest level a meter draws (−60 dB) and the
// deepest reduction worth telling apart.

/** A reduction in dB, positive for a gain under 1: −20·log10 g with the gain floored at 1e-6, so
    a gain of 0 (or NaN) is a 120 dB reduction rather than an infinite one. */
template <typename T>
T reductionDb (T gain) noexcept
{
    return T (-20) * std::log10 (std::max (T (1e-6), gain));
}

/** The same reduction through the natural logarithm, which the C library computes in about half
    the time, within float rounding of reductionDb: for the limiter's per-sample follower. */
inline float reductionDbRapide (float gain) noexcept { return -8.6858896f * std::log (std::max (1e-6f, gain)); }

/** A linear peak as a displayed level in dB: 20·log10 p, or −120 dB at 1e-6 and below (and for
    NaN), where a meter's scale has long ended. */
template <typename T>
T niveauDb (T crete) noexcept
{
    return crete > T (1e-6) ? T (20) * std::log10 (crete) : T (-120);
}
