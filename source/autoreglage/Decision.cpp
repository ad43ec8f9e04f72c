#include "autoreglage/Decision.h"

#include <algorithm>
#include <cmath>

namespace mirelda::autoreglage
{
namespace
{
constexpr double cible = -10.0;          // LUFS wanted at the output
constexpr double dejaFort = -10.05;      // LUFS of input at which the gain stays 0
constexpr double tolerance = 0.05;       // LU around the target that ends the search
constexpr double fourchetteMin = 0.100000001; // dB: one step of the gain, with room for rounding
constexpr int iterationsMax = 10;
constexpr double creteMax = 7.0;         // dB of gained input peak: the −1 dBTP ceiling plus 8 dB
constexpr double gainMax = 24.0;
constexpr double ecrasementVise = 8.0;
constexpr int baissesMax = 4;

/** Rounds to the 0.1 dB step of the input gain, halves away from zero. */
double auDixieme (double x)
{
    return std::round (x * 10.0) / 10.0;
}

/** What the result costs in peaks: the gained input's overshoot of the ceiling, or the reduction
    actually applied, whichever is larger. */
double ecrasementDe (const Simulation& s)
{
    return std::max (s.crete + 1.0, s.ecrasement);
}

/** Secant and bisection over the gain between 0 and gmax, where L(0) < −10 < L(gmax). */
double chercher (double gmax, double sonieZero, double sonieMax, const std::function<Simulation (double)>& simuler)
{
    double lo = 0.0, llo = sonieZero, hi = gmax, lhi = sonieMax;
    double g = auDixieme (cible - sonieZero);
    g = g < 0.0 ? 0.0 : std::min (gmax, g);

    for (int i = 0; i < iterationsMax; ++i)
    {
        const double lg = simuler (g).sonie;
        if (std::abs (lg - cible) < tolerance)
            return g;
        if (lg < cible)
        {
            lo = g;
            llo = lg;
        }
        else
        {
            hi = g;
            lhi = lg;
        }
        if (hi - lo <= fourchetteMin)
            return std::abs (lhi - cible) < std::abs (llo - cible) ? hi : lo;

        double suivant = auDixieme ((cible - llo) * (hi - lo) / std::max (lhi - llo, 1e-6) + lo);
        if (suivant <= lo + 1e-9 || suivant >= hi - 1e-9)
            suivant = auDixieme ((hi + lo) * 0.5);
        if (suivant <= lo + 1e-9)
        {
            suivant = lo + 0.1;
            if (suivant >= hi - 1e-9)
                suivant = hi - 0.1;
        }
        g = suivant;
    }
    return g;
}
}

Decision decider (double sonieEntree, const std::function<Simulation (double)>& simuler)
{
    Decision d;
    d.sonieEntree = sonieEntree;
    const auto zero = simuler (0.0);

    double x = creteMax - zero.crete;
    x = x < 0.0 ? 0.0 : std::min (x, gainMax);
    const double gmax = std::floor (x * 10.0 + 1e-6) / 10.0;

    if (sonieEntree >= dejaFort)
        d.deja = true;
    else if (zero.sonie < cible)
    {
        const auto haut = simuler (gmax);
        if (haut.sonie <= cible)
        {
            d.limite = true;
            d.gain = gmax;
        }
        else
            d.gain = chercher (gmax, zero.sonie, haut.sonie, simuler);
    }

    auto s = simuler (d.gain);
    for (int baisse = 0; baisse < baissesMax && d.gain > 0.0; ++baisse)
    {
        const double e = ecrasementDe (s);
        if (e <= ecrasementTrop)
            break;
        d.gain = std::max (0.0, std::floor ((d.gain - (e - ecrasementVise)) * 10.0 - 1e-6) / 10.0);
        d.limite = true;
        s = simuler (d.gain);
    }

    d.sortie = s;
    d.ecrasement = ecrasementDe (s);
    return d;
}
}
