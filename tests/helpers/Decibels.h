#pragma once

#include <cmath>

/** A linear gain in dB. */
inline double dB (double gain) { return 20.0 * std::log10 (gain); }
