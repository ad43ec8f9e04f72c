#pragma once

/** Σ a[i] × b[i] for i in [0, n), n ≥ 0: the engine's 129-tap interpolation and delay filters.

    Vectorised, with an AVX version chosen at run time where the processor has it: the
    products are summed in 32 interleaved partial sums, which are then added in a fixed tree,
    and the last n mod 8 products are added one by one at the end. That order differs from a
    left-to-right loop, so the result differs from such a loop by float rounding only (for
    129 taps, a few units in the last place of the largest products); both versions keep the
    same order and never fuse a product into an addition, so the result is the same on every
    processor. */
float produitScalaire (const float* a, const float* b, int n) noexcept;
