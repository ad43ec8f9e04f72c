#pragma once

#include "engine/VersionsProcesseur.h"

#include <cstddef>
#include <vector>

/** A FIR filter run over a whole block at once, vectorised over time: for each output i in [0, n),

        sorties[i] = Σ ligne[j] × x[i + j], j in [0, nbPrises),

    with x oldest first (the taps are given in reverse time order). Each output is one plain sum
    per lane, so no horizontal reduction is ever needed; the sums run in tap order, fused
    multiply-adds in the v3 and v4 versions, which differ from the portable one by float
    rounding only.

    Outputs are computed in tiles whose shape depends on the processor's version (the register
    count differs from one to the next). Larger tiles run only where they fit in the block; the
    tiles that may pass its end hold at most `tuileMax` samples: up to n + tuileMax − 1 outputs
    may be written, and x read up to x[n + tuileMax + nbPrises − 3], so both buffers need that
    room (so do the filters in FiltresMiroirs). */
namespace FiltresEnBloc
{
constexpr int tuileMax = 32;

/** The widest vector of any version, in lanes. */
constexpr int voiesMax = 16;

/** One row of taps laid out for uneLigne. A vector of consecutive outputs then meets each
    input once, broadcast, against a whole aligned row of taps (rangee d holds, in lane l, the
    tap ligne[d − l], or zero where there is none), instead of unaligned loads of the inputs at
    every tap. The zeros add nothing, exactly: each output's sum is the same, term for term. */
class LigneEtalee
{
public:
    /** Lays out nbPrises taps (at least 1). Allocates. */
    void preparer (const float* ligne, int nbPrises);

    int getNbPrises() const noexcept { return nbPrises; }

    /** Rangee d, for d in [0, nbPrises + voiesMax − 1): voiesMax lanes, aligned for the widest
        vector. */
    const float* rangee (int d) const noexcept { return rangees[(std::size_t) d].voies; }

private:
    struct alignas (4 * voiesMax) Rangee
    {
        float voies[voiesMax];
    };

    std::vector<Rangee> rangees;
    int nbPrises = 0;
};

/** The output's fractional delay. */
void uneLigne (VersionProcesseur version, const LigneEtalee& ligne, const float* x, int n, float* sorties) noexcept;
}
