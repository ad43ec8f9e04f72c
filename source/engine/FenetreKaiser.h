#pragma once

/** The Kaiser window, which the engine's interpolation table and the loudness meter's resampler
    both lay over their sincs: I0(β √(1 − r²)) / I0(β), from r = −1 at the first tap through 1 in
    the middle to r = 1 at the last. A larger β lowers the side lobes and widens the main lobe. */
class FenetreKaiser
{
public:
    explicit FenetreKaiser (double beta) noexcept;

    /** The window at r, in [−1, 1] (where |r| > 1, its value at the ends). */
    double operator() (double r) const noexcept;

    /** Zeroth-order modified Bessel function of the first kind, by its power series. */
    static double besselI0 (double x) noexcept;

private:
    double beta;
    double i0Beta; // I0(β): the window's value in the middle, which it is divided by
};
