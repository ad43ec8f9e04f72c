#pragma once

namespace mirelda::autoreglage
{
/** One biquad section, normalised so that a0 = 1. */
struct Biquad
{
    double b0, b1, b2, a1, a2;
};

/** The two K-weighting stages (high shelf, then high-pass) of the loudness meter at rate a (Hz). */
struct PonderationK
{
    Biquad etage1, etage2;
};

/** The published 48 kHz coefficients at 48 kHz, elsewhere the bilinear design of the same
    analogue filters. */
PonderationK concevoirPonderationK (double taux);

/** K-weights one channel in place: direct form I in double precision; each stage hands on a
    single-precision value, as a float signal path would. */
void ponderer (const PonderationK& filtre, float* echantillons, int n);
}
