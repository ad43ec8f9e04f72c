#pragma once

/** FIR filters run over a whole block at once, vectorised over time: for each row r of
    coefficients and each output i in [0, n),

        sorties[r × ecart + i] = Σ lignes[r × pas + j] × x[i + j], j in [0, nbPrises),

    with x oldest first (the taps are given in reverse time order). Each output is one plain sum
    per lane, so no horizontal reduction is ever needed; the sums run in tap order, which differs
    from a dot product's order by float rounding only.

    Outputs are computed in tiles whose shape depends on the processor's version (the register
    count differs from one to the next), of at most `tuileMax` samples: up to n + tuileMax − 1
    outputs per row may be written, and x read up to x[n + tuileMax + nbPrises − 3], so both
    buffers need that room. */
namespace FiltresEnBloc
{
constexpr int tuileMax = 32;

/** Eight rows (the detector's eight even phases). */
void huitLignes (const float* lignes, int pas, int nbPrises, const float* x, int n, float* sorties, int ecart) noexcept;

/** One row (the output's fractional delay). */
void uneLigne (const float* ligne, int nbPrises, const float* x, int n, float* sorties) noexcept;
}
