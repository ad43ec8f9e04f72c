#include "engine/TableInterpolation.h"

#include <algorithm>
#include <cmath>

namespace TableInterpolation
{
double besselI0 (double x) noexcept
{
    // 1 + Σ ((x/2)^k / k!)²: converges fast for the window's arguments (at most 9); the series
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

void remplir (Table& table) noexcept
{
    const double pi = 3.14159265358979323846;
    const double beta = 9.0;
    const double i0Beta = besselI0 (beta);

    for (int p = 0; p < nbPhases; ++p)
    {
        table[(size_t) p].fill (0.0f);
        double somme = 0.0;
        for (int i = 0; i < nbPrises; ++i)
        {
            const int m = 16 * i + p;
            float prise = 0.0f;
            if (m <= 2048)
            {
                const double t = m - 1024;
                const double x = 0.955 * t / 16.0;
                const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
                const double r = t / 1024.0;
                prise = (float) (besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta * sinc);
            }
            table[(size_t) p][(size_t) i] = prise;
            somme += prise;
        }

        // Unit gain at 0 Hz for every phase, so that a steady level reads the same at any phase.
        for (int i = 0; i < nbPrises; ++i)
            table[(size_t) p][(size_t) i] = (float) (table[(size_t) p][(size_t) i] / somme);
    }
}

void inverser (const Table& table, Table& inverse) noexcept
{
    for (size_t p = 0; p < table.size(); ++p)
    {
        inverse[p].fill (0.0f);
        std::reverse_copy (table[p].begin(), table[p].begin() + nbPrises, inverse[p].begin());
    }
}

float normeMaximale (const Table& table) noexcept
{
    float plusGrande = 1.0f;
    for (const auto& phase : table)
    {
        float somme = 0.0f;
        for (int i = 0; i < nbPrises; ++i)
            somme += std::abs (phase[(size_t) i]);
        plusGrande = std::max (plusGrande, somme);
    }
    return plusGrande;
}
}
