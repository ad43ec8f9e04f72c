#pragma once

#include <cmath>

/** Beyond this magnitude (+400 dBFS) a sample is no audio that any converter, file or plug-in
    chain makes, and the engine's gains and filter sums could overflow to infinity on it. */
inline constexpr float echantillonMax = 1.0e20f;

/** A host may hand us NaN, infinity or an absurd magnitude (a broken plug-in upstream, a damaged
    file): such a sample counts as silence wherever audio enters our code (the engine, the bypass,
    the Auto capture), so no filter, meter, gain state or loudness measurement is poisoned by it
    and nothing non-finite reaches the host. One compare-and-select, which loops keep vectorised;
    NaN fails the compare. */
inline float echantillonFini (float x) noexcept
{
    return std::abs (x) <= echantillonMax ? x : 0.0f;
}
