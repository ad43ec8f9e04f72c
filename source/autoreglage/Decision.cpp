#include "autoreglage/Decision.h"

#include <algorithm>
#include <cmath>

namespace mirelda::autoreglage
{
namespace
{
constexpr double margeDeja = 0.05;            // LU under the target at which the input counts as there
constexpr double tolerance = 0.05;            // LU around the target that ends the search
constexpr double fourchetteMin = 0.100000001; // dB: one step of the gain, with room for rounding
constexpr int iterationsMax = 10;
constexpr int baissesMax = 4;

/** What the result costs in peaks: the gained input's overshoot of the ceiling, or the reduction
    actually applied, whichever is larger. */
double ecrasementDe (const Simulation& s, const Visee& visee)
{
    return std::max (s.crete - visee.plafond, s.ecrasement);
}

/** Secant and bisection over the gain between lo and hi, where L(lo) < cible < L(hi). */
double chercher (double lo, double llo, double hi, double lhi, double cible, const std::function<Simulation (double)>& simuler)
{
    double g = auDixieme (lo + (cible - llo));
    g = g < lo ? lo : std::min (hi, g);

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

Decision decider (double sonieEntree, const std::function<Simulation (double)>& simuler, const Visee& visee)
{
    const double cible = visee.cible;
    const double plancher = visee.attenuation ? gainMin : 0.0;
    Decision d;
    d.sonieEntree = sonieEntree;
    const auto zero = simuler (0.0);

    // The largest gain, to the step below, at which the gained input peaks no more than the
    // permitted reduction over the ceiling.
    double x = visee.plafond + ecrasementPermis - zero.crete;
    x = x < plancher ? plancher : std::min (x, gainMax);
    const double gmax = std::floor (x * 10.0 + 1e-6) / 10.0;

    // From the search's lower end up to gmax; gmax itself when even that leaves the output under
    // the target (or the lower end is already there).
    const auto monter = [&] (double bas) {
        const auto haut = simuler (gmax);
        if (bas >= gmax || haut.sonie <= cible)
        {
            d.limite = true;
            d.gain = gmax;
        }
        else
            d.gain = chercher (bas, simuler (bas).sonie, gmax, haut.sonie, cible, simuler);
    };

    if (visee.attenuation)
        // The engine only ever lowers the level, so a gain a decibel under the plain difference
        // to the target leaves the output under it: the search's lower end.
        monter (std::max (plancher, std::floor ((cible - sonieEntree) * 10.0) / 10.0 - 1.0));
    else if (sonieEntree >= cible - margeDeja)
        d.deja = true;
    else if (zero.sonie < cible)
        monter (0.0);

    auto s = simuler (d.gain);
    for (int baisse = 0; baisse < baissesMax && d.gain > plancher; ++baisse)
    {
        const double e = ecrasementDe (s, visee);
        if (e <= ecrasementTrop)
            break;
        d.gain = std::max (plancher, std::floor ((d.gain - (e - ecrasementPermis)) * 10.0 - 1e-6) / 10.0);
        d.limite = true;
        s = simuler (d.gain);
    }

    d.sortie = s;
    d.ecrasement = ecrasementDe (s, visee);
    return d;
}
}
