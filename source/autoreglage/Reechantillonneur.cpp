#include "autoreglage/Reechantillonneur.h"

#include "engine/FenetreKaiser.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace mirelda::autoreglage
{
namespace
{
constexpr double beta = 7.85726; // Kaiser shape: about 80 dB of stop-band rejection over 64 taps
}

Reechantillonneur::Reechantillonneur (int haut_, int bas_)
    : haut (haut_), bas (bas_), fenetre (nbPrises - 1, 0.0f)
{
    const int L = haut;
    const int demi = nbPrises / 2 * L;
    const double fc = 0.5 * std::min (1.0, (double) haut / bas); // cycles per input sample
    const FenetreKaiser kaiser (beta);

    std::vector<double> prototype ((size_t) (nbPrises * L + 1));
    for (int i = 0; i <= nbPrises * L; ++i)
    {
        const double x = (double) (i - demi) / L;
        const double sinc = std::abs (x) < 1e-12 ? 2.0 * fc
                                                 : std::sin (2.0 * juce::MathConstants<double>::pi * fc * x) / (juce::MathConstants<double>::pi * x);
        const double r = (double) (i - demi) / demi;
        prototype[(size_t) i] = kaiser (r) * sinc;
    }

    coefficients.resize ((size_t) (L * nbPrises));
    for (int p = 0; p < L; ++p)
    {
        double* phase = coefficients.data() + (size_t) p * nbPrises;
        double somme = 0.0;
        for (int j = 0; j < nbPrises; ++j)
            somme += phase[j] = prototype[(size_t) (p + L * (nbPrises - 1 - j))];
        for (int j = 0; j < nbPrises; ++j)
            phase[j] /= somme; // unit gain at 0 Hz for every phase
    }
}

void Reechantillonneur::traiter (const float* entree, int n, std::vector<float>& sortie)
{
    if (n <= 0)
        return;

    // The window holds the previous nbPrises − 1 inputs followed by the new ones; its first
    // sample is input number nbEntrees − (nbPrises − 1).
    fenetre.insert (fenetre.end(), entree, entree + n);
    const int64_t origine = nbEntrees - (nbPrises - 1);
    nbEntrees += n;

    for (;;)
    {
        const int64_t position = prochaineSortie * bas;
        const int64_t f = position / haut;
        if (f + nbPrises / 2 >= nbEntrees)
            break; // needs input sample f + 32, not there yet

        const int64_t p = position - (int64_t) haut * f;
        const double* phase = coefficients.data() + p * nbPrises;
        const float* x = fenetre.data() + (f - (nbPrises / 2 - 1) - origine);
        double somme = 0.0;
        for (int j = 0; j < nbPrises; ++j)
            somme += x[j] * phase[j];
        sortie.push_back ((float) somme);
        ++prochaineSortie;
    }

    fenetre.erase (fenetre.begin(), fenetre.end() - (nbPrises - 1));
}
}
