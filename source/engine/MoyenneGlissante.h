#pragma once

#include <cstddef>
#include <vector>

/** Mean of the last `longueur` values, capped at 1. The running sum is kept in double so that
    adding and removing millions of float values leaves no drift. */
class MoyenneGlissante
{
public:
    /** Fills the window with 1.0 (no reduction) for `longueur` values (allocates). */
    void preparer (int longueur);

    /** Adds m, drops the oldest value and returns min(1, mean). */
    float ajouter (float m) noexcept
    {
        sommeMoyenne += (double) m - (double) moyenne[(std::size_t) posMoyenne];
        moyenne[(std::size_t) posMoyenne] = m;
        if (++posMoyenne == longueur)
            posMoyenne = 0;
        const double a = sommeMoyenne / longueur;
        return (float) (a < 1.0 ? a : 1.0);
    }

private:
    std::vector<float> moyenne;
    double sommeMoyenne = 0.0;
    int posMoyenne = 0;
    int longueur = 1;
};
