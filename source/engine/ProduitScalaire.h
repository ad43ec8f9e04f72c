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
