#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

    /** Whether the window holds only ones and the sum has no rounding left in it: then ones
        added leave the sum as it is and keep returning 1. */
    bool toutAUn() const noexcept
    {
        return sommeMoyenne == longueur && std::all_of (moyenne.begin(), moyenne.end(), [] (float m) { return m == 1.0f; });
    }

    /** What n calls of ajouter (1) leave behind, when toutAUn(). */
    void ajouterUns (int n) noexcept { posMoyenne = (int) ((posMoyenne + (int64_t) n) % longueur); }

private:
    std::vector<float> moyenne;
    double sommeMoyenne = 0.0;
    int posMoyenne = 0;
    int longueur = 1;
};
