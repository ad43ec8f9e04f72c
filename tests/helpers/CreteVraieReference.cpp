#include "helpers/CreteVraieReference.h"
#include "helpers/Decibels.h"
#include "helpers/Ebur128.h"
#include "helpers/Tampons.h"

#include <algorithm>
#include <cmath>

namespace CreteVraieReference
{
namespace
{
constexpr int demiLargeur = 128;
constexpr int nbPrises = 2 * demiLargeur;
constexpr int nbPoints = 32;

// Sums the power series of the modified Bessel function I0, getting each term from the one before:
// for x = 2 the terms run 1, 1, 0.25. It stops once a term is too small to change a double.
double besselI0 (double x)
{
    double somme = 1.0, terme = 1.0;
    for (int k = 1; k < 200 && terme > 1e-17 * somme; ++k)
    {
        terme *= (x * x) / (4.0 * k * k);
        somme += terme;
    }
    return somme;
}

/** noyaux[p][j]: weight of sample n − demiLargeur + 1 + j for the point n + p / nbPoints. */
struct Noyaux
{
    std::vector<double> prises = std::vector<double> ((size_t) nbPoints * nbPrises);

    Noyaux()
    {
        const double pi = std::acos (-1.0);
        const double beta = 10.0;
        for (int p = 0; p < nbPoints; ++p)
            for (int j = 0; j < nbPrises; ++j)
            {
                // Tap j = 127 is sample n itself, at t = p / 32, and j = 128 is sample n + 1, at t
                // = p / 32 - 1.
                const double t = (double) p / nbPoints - (j - demiLargeur + 1); // distance to that sample
                const double sinc = t == 0.0 ? 1.0 : std::sin (pi * t) / (pi * t);
                const double r = t / demiLargeur;
                const double fenetre = std::abs (r) >= 1.0 ? 0.0 : besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
                prises[(size_t) (p * nbPrises + j)] = sinc * fenetre;
            }
    }

    const double* phase (int p) const { return prises.data() + (size_t) p * nbPrises; }
};

const Noyaux& noyaux()
{
    static const Noyaux n;
    return n;
}

/** The interpolated value at n + p / nbPoints, over a zero-padded copy of the signal. */
double valeur (const std::vector<double>& signal, int n, int p)
{
    if (p == 0)
        return signal[(size_t) (n + nbPrises)];
    const double* h = noyaux().phase (p);
    // Sample n sits at index n + 256 of the padded copy and the first tap 127 before it. The
    // padding keeps every tap inside: n = 0 starts at index 129, and the last sample of N ends at
    // N + 383, below N + 512.
    const double* x = signal.data() + n + nbPrises - demiLargeur + 1;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    // Taking four taps per turn relies on nbPrises being a multiple of 4.
    for (int j = 0; j < nbPrises; j += 4)
    {
        s0 += h[j] * x[j];
        s1 += h[j + 1] * x[j + 1];
        s2 += h[j + 2] * x[j + 2];
        s3 += h[j + 3] * x[j + 3];
    }
    return (s0 + s1) + (s2 + s3);
}
}

double mesurer (const std::vector<float>& x)
{
    const int n = (int) x.size();
    std::vector<double> signal ((size_t) n + 2 * nbPrises, 0.0);
    std::copy (x.begin(), x.end(), signal.begin() + nbPrises);

    // A coarse pass at 4 points per sample, then every point only where the coarse pass comes
    // within 1 dB of its maximum: 4 points per sample can miss a band-limited peak by at most
    // 0.69 dB, so the finest peak always lies in an interval the second pass examines.
    std::vector<double> grossier ((size_t) n, 0.0);
    double maxGrossier = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // The next sample counts too, so that both ends of the interval are covered; after the
        // last sample it is zero.
        double m = std::max (std::abs (valeur (signal, i, 0)), std::abs (i + 1 < n ? (double) x[(size_t) i + 1] : 0.0));
        for (int p = nbPoints / 4; p < nbPoints; p += nbPoints / 4)
            m = std::max (m, std::abs (valeur (signal, i, p)));
        grossier[(size_t) i] = m;
        maxGrossier = std::max (maxGrossier, m);
    }

    const double seuil = maxGrossier * std::pow (10.0, -1.0 / 20.0);
    double plusGrande = maxGrossier;
    // In silence the threshold is 0 and every interval would reach it, hence the second test.
    for (int i = 0; i < n; ++i)
        if (grossier[(size_t) i] >= seuil && grossier[(size_t) i] > 0.0)
            for (int p = 1; p < nbPoints; ++p)
                plusGrande = std::max (plusGrande, std::abs (valeur (signal, i, p)));
    return plusGrande;
}

double mesurer (const std::vector<std::vector<float>>& canaux)
{
    double plusGrande = 0.0;
    for (const auto& c : canaux)
        plusGrande = std::max (plusGrande, mesurer (c));
    return plusGrande;
}

double mesurerDb (const std::vector<std::vector<float>>& canaux)
{
    return dB (mesurer (canaux));
}
}

double creteVraieEbur128 (const std::vector<std::vector<float>>& canaux, double tauxEchantillonnage)
{
    return Ebur128 (tampon (canaux), tauxEchantillonnage, EBUR128_MODE_TRUE_PEAK).creteVraie();
}
