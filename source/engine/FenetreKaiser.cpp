#include "engine/FenetreKaiser.h"

#include <algorithm>
#include <cmath>

FenetreKaiser::FenetreKaiser (double b) noexcept : beta (b), i0Beta (besselI0 (b)) {}

double FenetreKaiser::operator() (double r) const noexcept
{
    return besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
}

double FenetreKaiser::besselI0 (double x) noexcept
{
    // 1 + Σ ((x/2)^k / k!)²: converges fast for the windows' arguments (at most 9); the series
    // stops once a term no longer changes the sum at double precision, or at k = 59.
    double somme = 1.0;
    double puissance = 1.0; // (x/2)^k / k!
    for (int k = 1; k <= 59; ++k)
    {
        puissance *= (x / 2.0) / k;
        const double terme = puissance * puissance;
        somme += terme;
        if (terme < 1e-14 * somme)
            break;
    }
    return somme;
}
