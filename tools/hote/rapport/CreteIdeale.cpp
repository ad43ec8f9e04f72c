#include "hote/rapport/CreteIdeale.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace hote
{
struct ReconstructionIdeale::Plans
{
    fftw_complex* spectre = nullptr; // n / 2 + 1 bins
    fftw_complex* etendu = nullptr;  // n * facteur / 2 + 1 bins
    fftw_plan aller = nullptr, retour = nullptr;
};

namespace
{
// FFTW's planner is not thread-safe, its plans' execution is: one planning at a time.
std::mutex planification;
}

ReconstructionIdeale::ReconstructionIdeale (int longueur, int facteurPoints)
    : n (longueur), facteur (facteurPoints),
      entree ((size_t) longueur), sortie ((size_t) longueur * (size_t) facteurPoints), plans (std::make_unique<Plans>())
{
    if (n < 4 || n % 2 != 0 || facteur < 1)
        throw std::invalid_argument ("ReconstructionIdeale: the segment must hold an even number of samples, at least 4");
    const std::scoped_lock verrou (planification);
    plans->spectre = fftw_alloc_complex ((size_t) n / 2 + 1);
    plans->etendu = fftw_alloc_complex (sortie.size() / 2 + 1);
    // FFTW_ESTIMATE: the same plan, so the same figures, on every run.
    plans->aller = fftw_plan_dft_r2c_1d (n, entree.data(), plans->spectre, FFTW_ESTIMATE);
    plans->retour = fftw_plan_dft_c2r_1d ((int) sortie.size(), plans->etendu, sortie.data(), FFTW_ESTIMATE);
}

ReconstructionIdeale::~ReconstructionIdeale()
{
    const std::scoped_lock verrou (planification);
    fftw_destroy_plan (plans->aller);
    fftw_destroy_plan (plans->retour);
    fftw_free (plans->spectre);
    fftw_free (plans->etendu);
}

double ReconstructionIdeale::crete (const float* segment, int debut, int fin, Ecretages* ecretages)
{
    std::copy (segment, segment + n, entree.begin());
    fftw_execute (plans->aller);

    // Every bin below Nyquist as it is, the Nyquist bin shared between the two sides of the
    // longer spectrum, and 1 / n so that every facteur-th point is a sample again.
    const double echelle = 1.0 / n;
    for (int k = 0; k < n / 2; ++k)
    {
        plans->etendu[k][0] = plans->spectre[k][0] * echelle;
        plans->etendu[k][1] = plans->spectre[k][1] * echelle;
    }
    plans->etendu[n / 2][0] = 0.5 * plans->spectre[n / 2][0] * echelle;
    plans->etendu[n / 2][1] = 0.0;
    // The inverse transform overwrites its input: the padding is laid anew each time.
    std::fill (&plans->etendu[n / 2 + 1][0], &plans->etendu[sortie.size() / 2][0] + 2, 0.0);
    fftw_execute (plans->retour);

    if (ecretages != nullptr)
        compter (segment, debut, fin, *ecretages);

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

void ReconstructionIdeale::compter (const float* segment, int debut, int fin, Ecretages& ecretages) const
{
    // afclip decodes a file and lists its sample clips, then its inter-sample clips, found on an
    // oversampled reconstruction. Counted here as it reads them: a sample at or beyond full
    // scale is one clip; an interval between two samples under it, whose reconstruction goes
    // over it, is one inter-sample clip however many of its points do, and an interval with a
    // clipped sample at either end belongs to that sample's clip already. Where the counts may
    // differ: afclip oversamples with a filter of its own, not this ideal one, so a crest within
    // a few thousandths of a dB of full scale may fall either side of it there; and it reports
    // each channel's clips, which this adds up.
    const auto ecrete = [&] (int i) { return std::abs (segment[(size_t) i % (size_t) n]) >= 1.0f; };
    for (int i = debut; i < fin; ++i)
    {
        if (ecrete (i))
        {
            ++ecretages.echantillons;
            continue;
        }
        if (ecrete (i + 1))
            continue;
        const auto point = (size_t) i * (size_t) facteur;
        for (int j = 1; j < facteur; ++j)
            if (std::abs (sortie[(point + (size_t) j) % sortie.size()]) > 1.0)
            {
                ++ecretages.interEchantillons;
                break;
            }
    }
}

CreteIdeale::CreteIdeale (int nbCanaux, int bordEchantillons)
    : reconstruction (longueurSegment, pointsParEchantillon), bord (std::max (bordEchantillons, 0)),
      // A middle is read once the samples after it are in: its segment's, and whether the last
      // edge begins within it.
      tampons ((size_t) nbCanaux, std::vector<float> ((size_t) (marge + milieu + std::max (marge, bord)), 0.0f)),
      base ((long long) bord - marge)
{
}

void CreteIdeale::lire (int n)
{
    for (auto& t : tampons)
    {
        crete = std::max (crete, reconstruction.crete (t.data(), marge, marge + n, &ecretages));
        // The next segment starts a middle further; what is past the samples received stays silent.
        std::copy (t.begin() + milieu, t.end(), t.begin());
        std::fill (t.end() - milieu, t.end(), 0.0f);
    }
    base += milieu;
}

void CreteIdeale::ajouter (const float* const* canaux, int n)
{
    const auto capacite = (long long) tampons.front().size();
    for (int fait = 0; fait < n;)
    {
        if (recus < base) // an edge longer than a margin: the first samples are not read at all
        {
            const int k = (int) std::min<long long> (n - fait, base - recus);
            recus += k;
            fait += k;
            continue;
        }
        const auto indice = recus - base;
        const int k = (int) std::min<long long> (n - fait, capacite - indice);
        for (size_t c = 0; c < tampons.size(); ++c)
            std::copy (canaux[c] + fait, canaux[c] + fait + k, tampons[c].begin() + indice);
        recus += k;
        fait += k;
        if (recus - base == capacite)
            lire (milieu);
    }
}

double CreteIdeale::finir()
{
    // The samples after the signal's end are its silence, which the buffers hold already.
    const long long fin = recus - bord;
    for (long long debut = base + marge; debut < fin; debut = base + marge)
        lire ((int) std::min<long long> (milieu, fin - debut));
    return crete;
}

double CreteIdeale::finirDb()
{
    const double c = finir();
    return c > 0.0 ? 20.0 * std::log10 (c) : -std::numeric_limits<double>::infinity();
}
}
