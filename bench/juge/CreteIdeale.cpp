#include "juge/CreteIdeale.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

CreteIdeale::CreteIdeale (int longueur, int facteurPoints)
    : n (longueur), facteur (facteurPoints),
      entree ((size_t) longueur), sortie ((size_t) longueur * (size_t) facteurPoints)
{
    if (n < 4 || n % 2 != 0 || facteur < 1)
        throw std::invalid_argument ("CreteIdeale: the segment must hold an even number of samples, at least 4");
    spectre = fftw_alloc_complex ((size_t) n / 2 + 1);
    etendu = fftw_alloc_complex (sortie.size() / 2 + 1);
    // FFTW_ESTIMATE: the same plan, so the same figures, on every run.
    aller = fftw_plan_dft_r2c_1d (n, entree.data(), spectre, FFTW_ESTIMATE);
    retour = fftw_plan_dft_c2r_1d ((int) sortie.size(), etendu, sortie.data(), FFTW_ESTIMATE);
}

CreteIdeale::~CreteIdeale()
{
    fftw_destroy_plan (aller);
    fftw_destroy_plan (retour);
    fftw_free (spectre);
    fftw_free (etendu);
}

double CreteIdeale::crete (const float* segment, int debut, int fin)
{
    std::copy (segment, segment + n, entree.begin());
    fftw_execute (aller);

    // Every bin below Nyquist as it is, the Nyquist bin shared between the two sides of the
    // longer spectrum, and 1 / n so that every facteur-th point is a sample again.
    const double echelle = 1.0 / n;
    for (int k = 0; k < n / 2; ++k)
    {
        etendu[k][0] = spectre[k][0] * echelle;
        etendu[k][1] = spectre[k][1] * echelle;
    }
    etendu[n / 2][0] = 0.5 * spectre[n / 2][0] * echelle;
    etendu[n / 2][1] = 0.0;
    // The inverse transform overwrites its input: the padding is laid anew each time.
    std::fill (&etendu[n / 2 + 1][0], &etendu[sortie.size() / 2][0] + 2, 0.0);
    fftw_execute (retour);

    const auto premier = (size_t) debut * (size_t) facteur;
    const auto dernier = (size_t) fin * (size_t) facteur;
    size_t meilleur = premier;
    for (size_t i = premier; i < dernier; ++i)
        if (std::abs (sortie[i]) > std::abs (sortie[meilleur]))
            meilleur = i;

    // The peak between grid points: the parabola through the best point and its neighbours. A
    // lone full-band peak, the sharpest there is, falls 0.014 dB at mid-grid at 16 points per sample.
    // Only at a crest: the best point of the range may lie on a slope at its end, whose parabola
    // would rise far past the signal; the crest beyond is then the next segment's.
    const auto m = sortie.size();
    const double signe = sortie[meilleur] < 0.0 ? -1.0 : 1.0;
    const double a = signe * sortie[(meilleur + m - 1) % m];
    const double b = signe * sortie[meilleur];
    const double c = signe * sortie[(meilleur + 1) % m];
    const double courbure = a - 2.0 * b + c;
    if (b < a || b < c || courbure >= 0.0)
        return b;
    const double decalage = 0.5 * (a - c) / courbure;
    return b - 0.25 * (a - c) * decalage;
}
