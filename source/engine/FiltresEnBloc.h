#pragma once

/** A FIR filter run over a whole block at once, vectorised over time: for each output i in [0, n),

        sorties[i] = Σ ligne[j] × x[i + j], j in [0, nbPrises),

    with x oldest first (the taps are given in reverse time order). Each output is one plain sum
    per lane, so no horizontal reduction is ever needed; the sums run in tap order, fused
    multiply-adds in the v3 and v4 versions, which differ from the portable one by float
    rounding only.

    Outputs are computed in tiles whose shape depends on the processor's version (the register
    count differs from one to the next), of at most `tuileMax` samples: up to n + tuileMax − 1
    outputs may be written, and x read up to x[n + tuileMax + nbPrises − 3], so both buffers need
    that room (so do the filters in FiltresMiroirs). */
namespace FiltresEnBloc
{
constexpr int tuileMax = 32;

/** The output's fractional delay. */
void uneLigne (const float* ligne, int nbPrises, const float* x, int n, float* sorties) noexcept;
}
