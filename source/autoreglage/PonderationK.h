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

/** K-weights one channel as a stream: direct form I in double precision; each stage hands on a
    single-precision value, as a float signal path would. */
class FiltreK
{
public:
    explicit FiltreK (const PonderationK& filtre);

    /** Weights the next n samples of the channel into sortie (which may be entree). */
    void traiter (const float* entree, float* sortie, int n) noexcept;

private:
    /** One stage's direct form I; its state holds the single-precision values. */
    struct Etage
    {
        Biquad c;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        float filtrer (float x) noexcept;
    };
    Etage premier, second;
};
}
