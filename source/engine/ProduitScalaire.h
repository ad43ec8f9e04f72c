#pragma once

/** Sum of a[l] × b[l] for l = 0 … n − 1, accumulated in order in single precision: the one
    place where the interpolator's 129-tap products are computed, so that a faster version can
    replace this loop without touching its callers. */
inline float produitScalaire (const float* a, const float* b, int n) noexcept
{
    float somme = 0.0f;
    for (int l = 0; l < n; ++l)
        somme += a[l] * b[l];
    return somme;
}
