#include "engine/Surechantillonneur.h"

#include <algorithm>

Surechantillonneur::Surechantillonneur (int canaux, int nbEtages, VersionProcesseur version) : nbCanaux (canaux)
{
    etages.reserve ((size_t) nbEtages);

    // Stage 0, at the lowest rate, gets half the transition width: its band edge sits closest
    // to the audio band. Later stages only remove images far above it and can be shorter.
    for (int n = 0; n < nbEtages; ++n)
    {
        const float reduction = n == 0 ? 0.5f : 1.0f;
        etages.emplace_back (version, nbCanaux,
                             0.10f * reduction, -90.0f + 10.0f * (float) n,
                             0.12f * reduction, -75.0f + 10.0f * (float) n);
    }
}

void Surechantillonneur::initProcessing (int tailleBlocMax)
{
    int taille = tailleBlocMax;

    for (auto& etage : etages)
    {
        etage.initProcessing (taille);
        taille *= 2;
    }

    copieDirecte.assign (etages.empty() ? (size_t) nbCanaux : 0, std::vector<float> ((size_t) tailleBlocMax));

    canauxSurech.resize ((size_t) nbCanaux);
    for (int k = 0; k < nbCanaux; ++k)
        canauxSurech[(size_t) k] = etages.empty() ? copieDirecte[(size_t) k].data() : etages.back().getSortie (k);

    reset();
}

void Surechantillonneur::reset() noexcept
{
    for (auto& etage : etages)
        etage.reset();

    for (auto& canal : copieDirecte)
        std::fill (canal.begin(), canal.end(), 0.0f);
}

float* const* Surechantillonneur::processSamplesUp (const float* const* entree, int canaux, int n) noexcept
{
    if (etages.empty())
    {
        for (int k = 0; k < canaux; ++k)
            std::copy (entree[k], entree[k] + n, copieDirecte[(size_t) k].data());

        return canauxSurech.data();
    }

    // The stages above the first run on every prepared channel even when a call hands over
    // fewer, an unused channel on whatever the first stage last left in its buffer: that is
    // what juce::dsp::Oversampling does, and both keep the same state in every case.
    for (int k = 0; k < nbCanaux; ++k)
    {
        if (k < canaux)
            etages.front().processSamplesUp (entree[k], k, n);

        for (size_t e = 1, taille = (size_t) n * 2; e < etages.size(); ++e, taille *= 2)
            etages[e].processSamplesUp (etages[e - 1].getSortie (k), k, (int) taille);
    }

    return canauxSurech.data();
}

void Surechantillonneur::processSamplesDown (float* const* sortie, int canaux, int n) noexcept
{
    if (etages.empty())
    {
        for (int k = 0; k < canaux; ++k)
            std::copy (copieDirecte[(size_t) k].data(), copieDirecte[(size_t) k].data() + n, sortie[k]);

        return;
    }

    // From the highest rate down, each stage writing into the buffer of the stage below; as on
    // the way up, only the first stage is limited to the channels handed over.
    for (int k = 0; k < nbCanaux; ++k)
    {
        for (size_t e = etages.size() - 1, taille = (size_t) n << (etages.size() - 1); e > 0; --e, taille /= 2)
            etages[e].processSamplesDown (etages[e - 1].getSortie (k), k, (int) taille);

        if (k < canaux)
            etages.front().processSamplesDown (sortie[k], k, n);
    }
}

float Surechantillonneur::getLatencyInSamples() const noexcept
{
    // Each stage's delay counts at its own rate: divided by the factor reached after it.
    float latence = 0.0f;
    float facteur = 1.0f;

    for (const auto& etage : etages)
    {
        facteur *= 2.0f;
        latence += etage.getLatencyInSamples() / facteur;
    }

    return latence;
}
