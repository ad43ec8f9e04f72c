#include "autoreglage/CompteurSonie.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mirelda::autoreglage
{
namespace
{
// The most input a channel's resampling holds at once, so that one long call needs no more.
constexpr int morceauMax = 4096;

double niveauBloc (double puissance)
{
    return -0.691 + 10.0 * std::log10 (std::max (puissance, 1e-20));
}

/** Mean power of the listed blocks that lie above the threshold in LUFS; 0 blocks give -1. */
double moyenneAuDessus (const std::vector<double>& blocs, double seuil)
{
    double somme = 0.0;
    int64_t nb = 0;
    for (double z : blocs)
        if (niveauBloc (z) > seuil)
        {
            somme += z;
            ++nb;
        }
    return nb > 0 ? somme / (double) nb : -1.0;
}
}

CompteurSonie::CompteurSonie (double taux, int nbCanaux_) : nbCanaux (juce::jlimit (1, 2, nbCanaux_))
{
    const double r = taux > 0.0 ? taux : 48000.0;

    // The meter's filters are designed for a standard rate; near one of them it resamples there.
    const int q = juce::jlimit (-2, 2, (int) std::lround (std::log2 (r / 48000.0)));
    double cible = 48000.0 * std::pow (2.0, q);
    // Going down would cut off the top of an audible band (32 kHz to 24 kHz loses everything
    // over 12 kHz): at 48 kHz and below, go up to the next standard rate instead.
    if (cible < r && r <= 48000.0)
        cible *= 2.0;
    double a = r;
    if (std::abs (r - cible) > 0.5 && std::abs (r - (double) std::lround (r)) < 1e-6)
    {
        const long G = std::gcd (std::lround (cible), std::lround (r));
        const long l = std::lround (cible) / G, m = std::lround (r) / G;
        if (l <= 1024 && m <= 1024)
        {
            for (int c = 0; c < nbCanaux; ++c)
                reechantillonneurs.emplace_back ((int) l, (int) m);
            a = cible;
        }
    }

    N = (int) std::floor (a * 400.0 / 1000.0 + 0.5); // 400 ms blocks
    H = (int) std::floor (N * 0.25 + 0.5);           // 75 % overlap
    if (H < 1)
        return; // a rate of a few hertz cannot hold a block: nothing is ever measured

    const auto ponderation = concevoirPonderationK (a);
    for (int c = 0; c < nbCanaux; ++c)
    {
        filtres.emplace_back (ponderation);
        anneaux[(size_t) c].assign ((size_t) N, 0.0f);
    }
    prochaineFin = N;
}

void CompteurSonie::ajouter (const float* const* canaux, int n)
{
    if (H < 1)
        return;

    for (int debut = 0; debut < n; debut += morceauMax)
    {
        const int m = std::min (morceauMax, n - debut);
        const float* entrees[2] = {};
        int nbPrets = m;
        for (int c = 0; c < nbCanaux; ++c)
        {
            entrees[c] = canaux[c] + debut;
            if (! reechantillonneurs.empty())
            {
                auto& reechantillonne = reechantillonnes[(size_t) c];
                reechantillonne.clear();
                reechantillonneurs[(size_t) c].traiter (entrees[c], m, reechantillonne);
                entrees[c] = reechantillonne.data();
                nbPrets = (int) reechantillonne.size(); // the same for every channel
            }
        }
        ponderer (entrees, nbPrets);
    }
}

void CompteurSonie::ponderer (const float* const* entrees, int n)
{
    for (int fait = 0; fait < n;)
    {
        // Up to the end of the rings or of the next block, whichever comes first.
        const int k = (int) std::min<int64_t> ({ (int64_t) (n - fait), (int64_t) (N - position), prochaineFin - nbPonderes });
        for (int c = 0; c < nbCanaux; ++c)
            filtres[(size_t) c].traiter (entrees[c] + fait, anneaux[(size_t) c].data() + position, k);
        fait += k;
        position = (position + k) % N;
        nbPonderes += k;
        if (nbPonderes == prochaineFin)
        {
            puissances.push_back (puissanceBloc());
            prochaineFin += H;
        }
    }
}

double CompteurSonie::puissanceBloc() const
{
    // The block's samples summed oldest first: the oldest sits where the next one will go.
    double z = 0.0;
    for (int c = 0; c < nbCanaux; ++c)
    {
        const float* anneau = anneaux[(size_t) c].data();
        double somme = 0.0;
        for (int i = position; i < N; ++i)
            somme += (double) anneau[i] * anneau[i];
        for (int i = 0; i < position; ++i)
            somme += (double) anneau[i] * anneau[i];
        z += somme / N;
    }
    return z;
}

SonieIntegree CompteurSonie::lire() const
{
    return integrer (puissances);
}

SonieIntegree integrer (const std::vector<double>& blocs)
{
    const double absolue = moyenneAuDessus (blocs, -70.0);
    if (absolue < 0.0)
        return {};
    const double relative = moyenneAuDessus (blocs, std::max (-70.0, niveauBloc (absolue) - 10.0));
    const double lufs = niveauBloc (relative < 0.0 ? absolue : relative);
    return { std::isfinite (lufs), lufs };
}
}
