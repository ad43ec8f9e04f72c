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

/** Eight dot products against the same n samples h (n ≥ 0): resultats[r] = Σ lignes[r × pas + i] × h[i]
    for r in [0, 8). The interpolating true-peak detector's first pass, over eight phases of its
    table: each sample of h is loaded once for all eight, and the eight sums run side by side.

    Each row is summed in 8 interleaved partial sums, combined as ((0+1)+(2+3))+((4+5)+(6+7)),
    then the last n mod 8 products one by one: an order of its own, so the results differ from
    produitScalaire's and from a left-to-right loop by float rounding only, and are the same on
    every processor. */
void huitProduitsScalaires (const float* lignes, int pas, const float* h, int n, float* resultats) noexcept;
