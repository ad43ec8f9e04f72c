#pragma once

#include "engine/VersionsProcesseur.h"

/** The arithmetic core of a half-band oversampling stage: a symmetric FIR whose taps at even
    distance from the centre are zero, so each output needs only the pairs of inputs that share
    a tap. For i in [0, n):

        y[i] = 0 + (x[i] + x[i + ecart]) * coefs[0] + (x[i + 1] + x[i + ecart - 1]) * coefs[1] + ...
                 + (x[i + nbCoefs - 1] + x[i + ecart - nbCoefs + 1]) * coefs[nbCoefs - 1]

    summed from left to right, with a separate rounding for every addition and product. Each
    output keeps exactly that order, whatever the processor: the speed comes from computing
    many consecutive outputs side by side (several at once in vector registers, as wide as the
    version allows, with no product fused into an addition), never from reordering one output's sum.
    Hence the result is the same, bit for bit, as a plain one-output-at-a-time loop. In AVX-512
    it reads its inputs a cache line at a time, from the first output if x is at a 64-byte
    boundary (TamponAligne), else from the first output whose inputs are.

    x must hold n + ecart samples; y must not overlap x. */
void convolutionDemiBande (VersionProcesseur version, const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int n) noexcept;
