// The vectorised sums of products: the dot product, and the filters run over whole blocks (eight
// rows or one). Every term counted once, at any length, stride, alignment and block size, and
// rounding no worse than a few units in the last place.
#include "engine/FiltresEnBloc.h"
#include "engine/ProduitScalaire.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Lengths around the widths of the vector paths (8 and 32 lanes), the engine's 129, and long ones.
const int longueurs[] = { 0, 1, 2, 7, 8, 9, 15, 31, 32, 33, 40, 63, 64, 65, 128, 129, 130, 257, 1000 };
// Block sizes around the filters' tiles (12 to 32 outputs), and the engine's usual 512.
const int blocs[] = { 1, 5, 12, 16, 31, 32, 33, 100, 512 };
// Filter lengths: one tap, fewer than a vector, the engine's 129.
const int prises[] = { 1, 3, 129 };

constexpr int pas = 1003; // a row stride that keeps every row unaligned differently

// Rows of the table are at r * pas + decalage, the samples at 2 * decalage.
struct Donnees
{
    std::vector<float> table = std::vector<float> (8 * pas + 8);
    std::vector<float> h = std::vector<float> (1010);
};

// The double-precision sum of a row against h, and its Σ|a·b|.
struct Exacte
{
    double somme = 0.0, sommeAbs = 0.0;
};
Exacte exacte (const float* ligne, const float* h, int n)
{
    Exacte e;
    for (int i = 0; i < n; ++i)
    {
        const double terme = (double) ligne[i] * (double) h[i];
        e.somme += terme;
        e.sommeAbs += std::abs (terme);
    }
    return e;
}

// Checks produitScalaire on every row against the exact sum within `borne` (a function of Σ|a·b|).
template <typename Borne>
void verifierProduit (const Donnees& d, int n, int decalage, Borne borne)
{
    const float* h = d.h.data() + 2 * decalage;
    for (int r = 0; r < 8; ++r)
    {
        const float* ligne = d.table.data() + r * pas + decalage;
        const Exacte e = exacte (ligne, h, n);
        EXPECT_LE (std::abs ((double) produitScalaire (ligne, h, n) - e.somme), borne (e.sommeAbs))
            << "row " << r << ", length " << n << ", offset " << decalage << ": expected " << e.somme;
    }
}

// Checks both block filters on every output of a block of n against the exact sums.
template <typename Borne>
void verifierBloc (const Donnees& d, int n, int nbPrises, int decalage, Borne borne)
{
    const float* lignes = d.table.data() + decalage;
    const float* x = d.h.data() + decalage;
    const int ecart = n + FiltresEnBloc::tuileMax;
    std::vector<float> huit ((size_t) (8 * ecart)), une ((size_t) ecart);
    FiltresEnBloc::huitLignes (lignes, pas, nbPrises, x, n, huit.data(), ecart);
    FiltresEnBloc::uneLigne (lignes + 3 * pas, nbPrises, x, n, une.data());

    for (int i = 0; i < n; ++i)
        for (int r = 0; r < 8; ++r)
        {
            const Exacte e = exacte (lignes + r * pas, x + i, nbPrises);
            ASSERT_LE (std::abs ((double) huit[(size_t) (r * ecart + i)] - e.somme), borne (e.sommeAbs))
                << "eight rows: row " << r << ", output " << i << " of " << n << ", " << nbPrises << " taps, offset " << decalage;
            if (r == 3)
            {
                ASSERT_LE (std::abs ((double) une[(size_t) i] - e.somme), borne (e.sommeAbs))
                    << "one row: output " << i << " of " << n << ", " << nbPrises << " taps, offset " << decalage;
            }
        }
}

template <typename BorneProduit, typename BorneBloc>
void verifierTout (const Donnees& d, int decalage, BorneProduit borneProduit, BorneBloc borneBloc)
{
    for (int n : longueurs)
        verifierProduit (d, n, decalage, borneProduit);
    for (int n : blocs)
        for (int nbPrises : prises)
            verifierBloc (d, n, nbPrises, decalage, borneBloc);
}
} // namespace

TEST (DotProduct, SmallIntegersGiveTheExactSumAtEveryLengthAndAlignment)
{
    // Integer products and sums this small are exact in float whatever the order, fused or
    // not, so any dropped, doubled or misplaced term shows as an exact mismatch.
    Donnees d;
    for (size_t i = 0; i < d.table.size(); ++i)
        d.table[i] = (float) ((int) (i * 7 % 23) - 11);
    for (size_t i = 0; i < d.h.size(); ++i)
        d.h[i] = (float) ((int) (i * 13 % 17) - 8);

    for (int decalage : { 0, 1, 3 })
    {
        const auto exact = [] (double) { return 0.0; };
        verifierTout (d, decalage, exact, exact);
    }
}

TEST (DotProduct, RoundingStaysWithinAFewUlpsOfTheDoubleResult)
{
    // Worst-case rounding of these sums grows with their depth (at most about 40 additions for
    // 1000 terms in the dot product, 129 in the block filters' left-to-right sums); 32 units of
    // 2^-24 relative to Σ|a·b| is tighter than a left-to-right loop's guarantee already at 33
    // terms, and the block filters get the guarantee of theirs.
    std::mt19937 alea (99);
    std::normal_distribution<float> gauss;
    Donnees d;

    for (int essai = 0; essai < 10; ++essai)
    {
        for (auto* v : { &d.table, &d.h })
            for (auto& x : *v)
                x = gauss (alea);

        verifierTout (d, essai % 3, [] (double sommeAbs) { return 32.0 * std::ldexp (sommeAbs, -24); },
                      [] (double sommeAbs) { return 130.0 * std::ldexp (sommeAbs, -24); });
    }
}
