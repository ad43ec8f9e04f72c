#pragma once

#include <vector>

/** A true-peak meter for checking the engine, built independently of it and much finer:
    32 points per sample, each interpolated in double by a 256-tap Kaiser-windowed sinc
    (β = 10) with its cut-off at the Nyquist frequency. The signal is taken as zero outside
    its samples, so it should start and end in silence. */
namespace CreteVraieReference
{
/** Largest interpolated magnitude of one channel, linear. */
double mesurer (const std::vector<float>& x);

/** Largest over all channels, linear. */
double mesurer (const std::vector<std::vector<float>>& canaux);

/** The same in dBTP. */
double mesurerDb (const std::vector<std::vector<float>>& canaux);

/** How far over the ceiling this meter may find the engine's output, in dB. The engine aims
    0.03 dB under the ceiling and is read at worst 0.0024 dB under it here; one that checked
    only every other phase of its interpolator would be read up to 0.05 dB over. */
constexpr double depassementTolereDb = 0.01;
}

/** The true peak read by libebur128 (the standard 4× meter of loudness practice), linear,
    largest over the channels. */
double creteVraieEbur128 (const std::vector<std::vector<float>>& canaux, double tauxEchantillonnage);
