// The filters run over whole blocks: the output's fractional delay (one row) and the detector's
// phases in mirror pairs. Every term counted once, at any block size, filter length and
// alignment, and rounding no worse than a plain left-to-right sum's guarantee.
#include "engine/FiltresEnBloc.h"
#include "engine/FiltresMiroirs.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// Block sizes around the filters' tiles (4 to 32 outputs), and the engine's usual 512.
const int blocs[] = { 1, 5, 12, 16, 31, 32, 33, 100, 512 };
// Filter lengths: one tap, fewer than a vector, the engine's 129 (odd, as the mirrors need).
const int prises[] = { 1, 3, 129 };

constexpr int pas = 1003; // a row stride that keeps every row unaligned differently

struct Donnees
{
    std::vector<float> lignes = std::vector<float> (6 * pas + 8);
    std::vector<float> x = std::vector<float> (1010);
};

// The double-precision sum of a row's taps against x[debut + j * sens], and its Σ|a·b|.
struct Exacte
{
    double somme = 0.0, sommeAbs = 0.0;
};
Exacte exacte (const float* ligne, int nbPrises, const float* x, int sens)
{
    Exacte e;
    for (int j = 0; j < nbPrises; ++j)
    {
        const double terme = (double) ligne[j] * (double) x[j * sens];
        e.somme += terme;
        e.sommeAbs += std::abs (terme);
    }
    return e;
}

// Checks both kinds of filter on every output of a block of n against the exact sums, within
// `borne` (a function of Σ|a·b|).
template <typename Borne>
void verifier (const Donnees& d, int n, int nbPrises, int decalage, Borne borne)
{
    const float* lignes = d.lignes.data() + decalage;
    const float* x = d.x.data() + decalage;
    const size_t place = (size_t) (n + FiltresEnBloc::tuileMax);

    std::vector<float> une (place);
    FiltresEnBloc::LigneEtalee etalee;
    etalee.preparer (lignes, nbPrises);
    FiltresEnBloc::uneLigne (versionRetenue(), etalee, x, n, une.data());
    for (int i = 0; i < n; ++i)
    {
        const Exacte e = exacte (lignes, nbPrises, x + i, 1);
        ASSERT_LE (std::abs ((double) une[(size_t) i] - e.somme), borne (e.sommeAbs))
            << "one row: output " << i << " of " << n << ", " << nbPrises << " taps, offset " << decalage;
    }

    // The detector's two passes: four rows with their mirrors, or three and the two rows that are
    // their own mirrors. A pair's first tap is zero; phase 8's row is symmetric on the folds
    // after it, phase 0's around its middle tap.
    std::vector<float> repliables (lignes, lignes + 6 * pas);
    for (int r = 0; r < 4; ++r)
        repliables[(size_t) (r * pas)] = 0.0f;
    float* huit = repliables.data() + 4 * pas;
    float* zero = repliables.data() + 5 * pas;
    huit[0] = 0.0f;
    for (int j = 1; j <= nbPrises / 2; ++j)
        huit[nbPrises - j] = huit[j];
    for (int j = 0; j < nbPrises / 2; ++j)
        zero[nbPrises - 1 - j] = zero[j];

    for (const bool avecPropres : { false, true })
    {
        const int paires = avecPropres ? 3 : 4;
        const auto replis = avecPropres ? FiltresMiroirs::replier (repliables.data(), pas, 3, nbPrises, huit, zero)
                                        : FiltresMiroirs::replier (repliables.data(), pas, 4, nbPrises);
        std::vector<std::vector<float>> directes (5, std::vector<float> (place)), miroirs (4, std::vector<float> (place));
        float* d5[5];
        float* m4[4];
        for (int r = 0; r < 5; ++r)
            d5[r] = directes[(size_t) r].data();
        for (int r = 0; r < 4; ++r)
            m4[r] = miroirs[(size_t) r].data();
        FiltresMiroirs::filtrer (versionRetenue(), replis, x, n, d5, m4);

        for (int i = 0; i < n; ++i)
        {
            // The folded sums round against the folded magnitudes: each fold's taps and inputs
            // together, whatever cancels between them. Phase 0's folds pair tap j − 1 with m − j.
            const auto replie = [&] (const float* c, int avant) {
                double somme = avant * std::abs ((double) c[nbPrises / 2]) * std::abs ((double) x[i + nbPrises / 2]);
                for (int j = 1; j <= nbPrises / 2; ++j)
                    somme += (std::abs ((double) c[j - avant]) + std::abs ((double) c[nbPrises - j]))
                             * (std::abs ((double) x[i + j - avant]) + std::abs ((double) x[i + nbPrises - j]));
                return somme;
            };
            const auto ecrire = [&] (const char* quoi, int r) {
                return std::string (quoi) + " " + std::to_string (r) + (avecPropres ? " (with phases 8 and 0)" : "") + ": output "
                       + std::to_string (i) + " of " + std::to_string (n) + ", " + std::to_string (nbPrises) + " taps, offset "
                       + std::to_string (decalage);
            };
            for (int r = 0; r < paires; ++r)
            {
                const float* c = repliables.data() + r * pas;
                const Exacte directe = exacte (c, nbPrises, x + i, 1);
                const Exacte miroir = exacte (c, nbPrises, x + i + nbPrises, -1);
                ASSERT_LE (std::abs ((double) directes[(size_t) r][(size_t) i] - directe.somme), borne (replie (c, 0))) << ecrire ("direct", r);
                ASSERT_LE (std::abs ((double) miroirs[(size_t) r][(size_t) i] - miroir.somme), borne (replie (c, 0))) << ecrire ("mirror", r);
            }
            if (avecPropres)
            {
                ASSERT_LE (std::abs ((double) directes[3][(size_t) i] - exacte (huit, nbPrises, x + i, 1).somme), borne (replie (huit, 0)))
                    << ecrire ("phase 8", 3);
                ASSERT_LE (std::abs ((double) directes[4][(size_t) i] - exacte (zero, nbPrises, x + i, 1).somme), borne (replie (zero, 1)))
                    << ecrire ("phase 0", 4);
            }
        }
    }
}
} // namespace

TEST (BlockFilters, SmallIntegersGiveTheExactSumAtEveryLengthAndAlignment)
{
    // Integer products and sums this small are exact in float whatever the order, fused or
    // not, and so are the mirrors' half-sums and half-differences of even integers: any
    // dropped, doubled or misplaced term shows as an exact mismatch.
    Donnees d;
    for (size_t i = 0; i < d.lignes.size(); ++i)
        d.lignes[i] = (float) (2 * ((int) (i * 7 % 23) - 11));
    for (size_t i = 0; i < d.x.size(); ++i)
        d.x[i] = (float) ((int) (i * 13 % 17) - 8);

    for (int decalage : { 0, 1, 3 })
        for (int n : blocs)
            for (int nbPrises : prises)
                verifier (d, n, nbPrises, decalage, [] (double) { return 0.0; });
}

TEST (BlockFilters, RoundingStaysWithinALeftToRightSumsGuarantee)
{
    // A left-to-right sum of m products is within about m units of 2^-24 of Σ|a·b|; the mirrors
    // add a rounding of the folded taps and of the inputs' sums and differences, against the
    // folded magnitudes.
    std::mt19937 alea (99);
    std::normal_distribution<float> gauss;
    Donnees d;

    for (int essai = 0; essai < 5; ++essai)
    {
        for (auto* v : { &d.lignes, &d.x })
            for (auto& x : *v)
                x = gauss (alea);

        for (int n : blocs)
            for (int nbPrises : prises)
                verifier (d, n, nbPrises, essai % 3, [nbPrises] (double sommeAbs) { return (nbPrises + 4.0) * std::ldexp (sommeAbs, -24); });
    }
}
