/*
 * Keeps a delayed copy of the input and crossfades between it and the processed signal. A chunk is
 * stored before the engine works on the same buffers and blended afterwards; both calls need the
 * same length, no larger than prepared.
 */
#include "processor/Contournement.h"

#include "engine/EchantillonFini.h"

#include <algorithm>

void Contournement::preparer (double tauxEchantillonnage, int latenceVoulue, int tailleBlocMax)
{
    // At least 1, because the position update takes a remainder by this length.
    latence = std::max (1, latenceVoulue);
    ligne.setSize (2, latence);
    ligne.clear();
    retarde.setSize (2, std::max (1, tailleBlocMax));
    retarde.clear();
    position = 0;
    premierBloc = true;
    // The fade step per sample: 1/480 at 48 kHz.
    pasMelange = (float) (1.0 / std::max (1.0, 0.01 * tauxEchantillonnage));
}

void Contournement::memoriser (const float* const* canaux, int nbCanaux, int n) noexcept
{
    for (int k = 0; k < nbCanaux; ++k)
    {
        auto* anneau = ligne.getWritePointer (k);
        auto* sortie = retarde.getWritePointer (k);
        // In stretches that stop at the ring's end, each a plain loop the compiler vectorises.
        for (int fait = 0, p = position; fait < n; p = 0)
        {
            // With a latency of 64, position 60 and n 10, the stretches are 4 then 6 samples, and
            // the position ends at 6.
            const int morceau = std::min (n - fait, latence - p);
            for (int i = 0; i < morceau; ++i)
            {
                // Read before write: the slot still holds the sample from `latence` samples ago.
                sortie[fait + i] = anneau[p + i];
                anneau[p + i] = echantillonFini (canaux[k][fait + i]);
            }
            fait += morceau;
        }
    }
    position = (int) ((position + (int64_t) n) % latence);
}

void Contournement::restituer (float* const* canaux, int nbCanaux, int n, bool contourne) noexcept
{
    const float cible = contourne ? 1.0f : 0.0f;
    if (premierBloc)
    {
        melange = cible;
        premierBloc = false;
    }
    if (melange == cible && ! contourne)
        return;

    if (melange == 1.0f && contourne)
    {
        for (int k = 0; k < nbCanaux; ++k)
            std::copy (retarde.getReadPointer (k), retarde.getReadPointer (k) + n, canaux[k]);
        return;
    }

    const float depart = melange;
    for (int k = 0; k < nbCanaux; ++k)
    {
        const auto* sec = retarde.getReadPointer (k);
        float m = depart;
        for (int i = 0; i < n; ++i)
        {
            // The limits land exactly on 0 or 1, which the equality tests above rely on.
            m = contourne ? std::min (1.0f, m + pasMelange) : std::max (0.0f, m - pasMelange);
            canaux[k][i] = (1.0f - m) * canaux[k][i] + m * sec[i];
        }
        melange = m;
    }
}
