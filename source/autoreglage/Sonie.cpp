#include "autoreglage/Sonie.h"

#include "autoreglage/PonderationK.h"
#include "autoreglage/Reechantillonneur.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace mirelda::autoreglage
{
namespace
{
/** Copies one channel, resampled by L / M when L > 0. */
std::vector<float> preparerCanal (const juce::AudioBuffer<float>& tampon, int canal, int L, int M)
{
    const float* x = tampon.getReadPointer (canal);
    const int n = tampon.getNumSamples();
    if (L <= 0)
        return { x, x + n };

    std::vector<float> sortie;
    sortie.reserve ((size_t) ((int64_t) n * L / M + 1));
    Reechantillonneur (L, M).traiter (x, n, sortie);
    return sortie;
}

double niveauBloc (double puissance)
{
    return -0.691 + 10.0 * std::log10 (std::max (puissance, 1e-20));
}

/** Mean power of the listed blocks that lie above the threshold in LUFS; 0 blocks give -1. */
double moyenneAuDessus (const std::vector<double>& blocs, double seuil)
{
    double somme = 0.0;
    int nb = 0;
    for (double z : blocs)
        if (niveauBloc (z) > seuil)
        {
            somme += z;
            ++nb;
        }
    return nb > 0 ? somme / nb : -1.0;
}
}

SonieIntegree mesurer (const juce::AudioBuffer<float>& tampon, double taux)
{
    if (tampon.getNumChannels() < 1)
        return {};

    const double r = taux > 0.0 ? taux : 48000.0;
    const int nbCanaux = tampon.getNumChannels() < 2 ? 1 : 2;

    // The meter's filters are designed for a standard rate; near one of them it resamples there.
    const int q = juce::jlimit (-2, 2, (int) std::lround (std::log2 (r / 48000.0)));
    double cible = 48000.0 * std::pow (2.0, q);
    // Going down would cut off the top of an audible band (32 kHz to 24 kHz loses everything
    // over 12 kHz): at 48 kHz and below, go up to the next standard rate instead.
    if (cible < r && r <= 48000.0)
        cible *= 2.0;
    double a = r;
    int L = 0, M = 0;
    if (std::abs (r - cible) > 0.5 && std::abs (r - (double) std::lround (r)) < 1e-6)
    {
        const long G = std::gcd (std::lround (cible), std::lround (r));
        const long l = std::lround (cible) / G, m = std::lround (r) / G;
        if (l <= 1024 && m <= 1024)
        {
            L = (int) l;
            M = (int) m;
            a = cible;
        }
    }

    const int N = (int) std::floor (a * 400.0 / 1000.0 + 0.5); // 400 ms blocks
    const int H = (int) std::floor (N * 0.25 + 0.5);           // 75 % overlap
    if (H < 1)
        return {}; // a rate of a few hertz cannot hold a block

    const auto filtre = concevoirPonderationK (a);
    std::vector<std::vector<float>> ponderes;
    for (int c = 0; c < nbCanaux; ++c)
    {
        ponderes.push_back (preparerCanal (tampon, c, L, M));
        ponderer (filtre, ponderes.back().data(), (int) ponderes.back().size());
    }

    std::vector<double> blocs;
    const int nbEchantillons = (int) ponderes.front().size();
    for (int fin = N; fin <= nbEchantillons; fin += H)
    {
        double z = 0.0;
        for (const auto& canal : ponderes)
        {
            double somme = 0.0;
            for (int i = fin - N; i < fin; ++i)
                somme += (double) canal[(size_t) i] * canal[(size_t) i];
            z += somme / N;
        }
        blocs.push_back (z);
    }

    const double absolue = moyenneAuDessus (blocs, -70.0);
    if (absolue < 0.0)
        return {};
    const double relative = moyenneAuDessus (blocs, std::max (-70.0, niveauBloc (absolue) - 10.0));
    const double lufs = niveauBloc (relative < 0.0 ? absolue : relative);
    return { std::isfinite (lufs), lufs };
}
}
