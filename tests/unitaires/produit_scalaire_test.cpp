// The vectorised dot products (one, or eight rows against the same samples): every term counted
// once, at any length, stride and alignment, and rounding no worse than a few units in the last
// place.
#include "engine/ProduitScalaire.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Lengths around the widths of the vector paths (8 and 32 lanes), the engine's 129, and long ones.
const int longueurs[] = { 0, 1, 2, 7, 8, 9, 15, 31, 32, 33, 40, 63, 64, 65, 128, 129, 130, 257, 1000 };

constexpr int pas = 1003; // a row stride that keeps every row unaligned differently

// Rows of the table are at r * pas + decalage, the samples at 2 * decalage.
struct Donnees
{
    std::vector<float> table = std::vector<float> (8 * pas + 8);
    std::vector<float> h = std::vector<float> (1010);
};

// Checks produitScalaire on row 0 and huitProduitsScalaires on all eight rows against `exacte`
// (the double-precision sum of a row) within `borne` (a function of the row's Σ|a·b|).
template <typename Borne>
void verifier (const Donnees& d, int n, int decalage, Borne borne)
{
    const float* lignes = d.table.data() + decalage;
    const float* h = d.h.data() + 2 * decalage;
    float huit[8];
    huitProduitsScalaires (lignes, pas, h, n, huit);

    for (int r = 0; r < 8; ++r)
    {
        double exacte = 0.0, sommeAbs = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double terme = (double) lignes[r * pas + i] * (double) h[i];
            exacte += terme;
            sommeAbs += std::abs (terme);
        }

        const double tolere = borne (sommeAbs);
        if (r == 0)
        {
            EXPECT_LE (std::abs ((double) produitScalaire (lignes, h, n) - exacte), tolere)
                << "produitScalaire, length " << n << ", offset " << decalage << ": expected " << exacte;
        }
        EXPECT_LE (std::abs ((double) huit[r] - exacte), tolere)
            << "huitProduitsScalaires row " << r << ", length " << n << ", offset " << decalage << ": expected " << exacte << ", got " << huit[r];
    }
}
} // namespace

TEST (DotProduct, SmallIntegersGiveTheExactSumAtEveryLengthAndAlignment)
{
    // Integer products and sums this small are exact in float whatever the order, so any
    // dropped, doubled or misplaced term shows as an exact mismatch.
    Donnees d;
    for (size_t i = 0; i < d.table.size(); ++i)
        d.table[i] = (float) ((int) (i * 7 % 23) - 11);
    for (size_t i = 0; i < d.h.size(); ++i)
        d.h[i] = (float) ((int) (i * 13 % 17) - 8);

    for (int decalage : { 0, 1, 3 })
        for (int n : longueurs)
            verifier (d, n, decalage, [] (double) { return 0.0; });
}

TEST (DotProduct, RoundingStaysWithinAFewUlpsOfTheDoubleResult)
{
    // Worst-case rounding of these sums grows with their depth (at most about 40 additions for
    // 1000 terms); 32 units of 2^-24 relative to Σ|a·b| is tighter than a left-to-right loop's
    // guarantee already at 33 terms.
    std::mt19937 alea (99);
    std::normal_distribution<float> gauss;
    Donnees d;

    for (int essai = 0; essai < 10; ++essai)
    {
        for (auto* v : { &d.table, &d.h })
            for (auto& x : *v)
                x = gauss (alea);

        for (int n : longueurs)
            verifier (d, n, essai % 3, [] (double sommeAbs) { return 32.0 * std::ldexp (sommeAbs, -24); });
    }
}
