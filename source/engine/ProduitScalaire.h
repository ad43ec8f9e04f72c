#pragma once

/** Σ a[i] × b[i] for i in [0, n), n ≥ 0: the true-peak detector's refinement
    between its even phases.

    Vectorised, in the version of the processor: the products are summed in 32 interleaved
    partial sums, which are then added in a fixed tree, and the last n mod 8 products are added
    one by one at the end. That order differs from a left-to-right loop, so the result differs
    from such a loop by float rounding only (for 129 taps, a few units in the last place of the
    largest products); the v3 and v4 versions fuse each product into its addition, so the
    versions agree within that rounding. */
float produitScalaire (const float* a, const float* b, int n) noexcept;

/** Four dot products of n terms at once (n ≥ 0): resultats[r] = Σ a[r][i] × b[r][i]. The true-peak
    detector's refinement for both channels, side by side, which keeps both multiply-add units
    busy and folds the four sums' lanes together instead of each on its own. Each row is summed
    in 16 interleaved partial sums, combined in a fixed tree, then the last n mod 8 products one
    by one: the result differs from produitScalaire's by float rounding only. */
void quatreProduitsScalaires (const float* const* a, const float* const* b, int n, float* resultats) noexcept;
