// The vectorised dot product: every term counted once, at any length and alignment, and
// rounding no worse than a few units in the last place.
#include "engine/ProduitScalaire.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Lengths around the widths of the vector paths (8 and 32 lanes), the engine's 129, and long ones.
const int longueurs[] = { 0, 1, 2, 7, 8, 9, 15, 31, 32, 33, 40, 63, 64, 65, 128, 129, 130, 257, 1000 };
} // namespace

TEST (DotProduct, SmallIntegersGiveTheExactSumAtEveryLengthAndAlignment)
{
    // Integer products and sums this small are exact in float whatever the order, so any
    // dropped, doubled or misplaced term shows as an exact mismatch.
    std::vector<float> a (1100), b (1100);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = (float) ((int) (i * 7 % 23) - 11);
        b[i] = (float) ((int) (i * 13 % 17) - 8);
    }

    for (int decalage : { 0, 1, 3 })
        for (int n : longueurs)
        {
            long exacte = 0;
            for (int i = 0; i < n; ++i)
                exacte += (long) a[(size_t) (i + decalage)] * (long) b[(size_t) (i + 2 * decalage)];

            EXPECT_EQ (produitScalaire (a.data() + decalage, b.data() + 2 * decalage, n), (float) exacte)
                << "length " << n << ", offset " << decalage;
        }
}

TEST (DotProduct, RoundingStaysWithinAFewUlpsOfTheDoubleResult)
{
    // Worst-case rounding of these sums grows with their depth (at most about 40 additions for
    // 1000 terms); 32 units of 2^-24 relative to Σ|a·b| is tighter than a left-to-right loop's
    // guarantee already at 33 terms.
    std::mt19937 alea (99);
    std::normal_distribution<float> gauss;
    std::vector<float> a (1000), b (1000);

    for (int essai = 0; essai < 20; ++essai)
        for (int n : longueurs)
        {
            double exacte = 0.0, sommeAbs = 0.0;
            for (int i = 0; i < n; ++i)
            {
                a[(size_t) i] = gauss (alea);
                b[(size_t) i] = gauss (alea);
                exacte += (double) a[(size_t) i] * (double) b[(size_t) i];
                sommeAbs += std::abs ((double) a[(size_t) i] * (double) b[(size_t) i]);
            }

            const double ecart = std::abs ((double) produitScalaire (a.data(), b.data(), n) - exacte);
            ASSERT_LE (ecart, 32.0 * std::ldexp (sommeAbs, -24))
                << "length " << n << ": error of " << ecart << " against the double-precision sum " << exacte;
        }
}
