#pragma once

#include <array>

/** The band-limited interpolator shared by the true-peak detector and the output's
    fractional delay: 16 phases of a 129-tap Kaiser-windowed sinc (β = 9) cut off at 0.955 of
    the host Nyquist frequency. Applied to a newest-first history h, phase p yields the signal
    p/16 of a sample after h[64]. */
namespace TableInterpolation
{
constexpr int nbPhases = 16;
constexpr int nbPrises = 129;
constexpr int centre = 64;
/** Floats from one phase to the next: the taps, then zeros up to a multiple of eight, so that
    in a table aligned on 32 bytes every phase starts on a vector boundary. */
constexpr int pas = 136;

/** Phase p's taps are table[p][0 … nbPrises − 1]. Hold it `alignas (32)`. */
using Table = std::array<std::array<float, pas>, nbPhases>;

/** Fills the 16 phases, each normalised to unit gain at 0 Hz. */
void remplir (Table& table) noexcept;

/** The same phases with their taps in reverse order, for filters that read the signal oldest
    first: inverse[p][j] = table[p][nbPrises − 1 − j], zeros after. */
void inverser (const Table& table, Table& inverse) noexcept;

/** The largest sum of absolute taps over the phases, at least 1: how far an interpolated
    value can exceed the largest sample it is made of. */
float normeMaximale (const Table& table) noexcept;
}
