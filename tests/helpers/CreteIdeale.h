#pragma once

/** The true peak of a channel by its ideal reconstruction, the judge's method: its spectrum
    zero-padded to 16 points per sample, read as one period of a periodic signal, so the signal
    should start and end in silence (the period's seam is then silent). dBTP. The judge's own
    code (bench/juge) is built with the benchmarks only, which the sanitizer trees leave out. */
double creteIdealeDb (const float* x, int n);
