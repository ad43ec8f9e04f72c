#include "engine/TableInterpolation.h"

#include "engine/FenetreKaiser.h"

#include <algorithm>
#include <cmath>

namespace TableInterpolation
{
void remplir (Table& table) noexcept
{
    const double pi = 3.14159265358979323846;
    const FenetreKaiser fenetre (9.0);
    // Tap i of phase p lies m = nbPhases × i + p steps of 1 / nbPhases of a sample along the
    // window, which spans the table's whole length with its middle at the centre tap.
    const int finFenetre = (nbPrises - 1) * nbPhases;
    const int milieu = centre * nbPhases;

    for (int p = 0; p < nbPhases; ++p)
    {
        table[(size_t) p].fill (0.0f);
        double somme = 0.0;
        for (int i = 0; i < nbPrises; ++i)
        {
            const int m = nbPhases * i + p;
            float prise = 0.0f;
            if (m <= finFenetre)
            {
                const double t = m - milieu;
                const double x = 0.955 * t / nbPhases;
                const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
                prise = (float) (fenetre (t / milieu) * sinc);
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
