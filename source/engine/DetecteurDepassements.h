#pragma once

#include "engine/Mesures.h"

#include <cstdint>

/** Turns the input's per-sample peaks into over events: a stretch in which the oversampled
    input goes over the ceiling, with gaps of at most 10 ms at or under it. Each event counts
    once as an over, and as a ghost unless a plain sample of the input also went over. */
class DetecteurDepassements
{
public:
    /** Sets the longest gap for the sample rate and forgets any event in progress. */
    void preparer (double tauxEchantillonnage) noexcept;

    /** One host sample: crete = its oversampled input peak, echantillon = its plain sample
        peak, plafond = the ceiling gain in force. */
    void suivre (float crete, float echantillon, float plafond, Mesures& mesures) noexcept
    {
        const float seuil = seuilDe (plafond);
        if (crete > seuil)
        {
            if (! enDepassement)
            {
                enDepassement = true;
                echantillonDepasse = false;
                generation = mesures.compterDepassement();
            }
            attente = 0;
        }
        else
        {
            if (! enDepassement)
                return;
            if (++attente > attenteMax)
            {
                enDepassement = false;
                return;
            }
        }

        if (! echantillonDepasse && echantillon > seuil)
        {
            echantillonDepasse = true;
            mesures.retirerFantome (generation);
        }
    }

    /** Whether n samples with these oversampled input peaks, under these ceiling gains, would
        change nothing: no event in progress, and none starting. */
    bool sansEffet (const float* cretes, const float* plafonds, int n) const noexcept
    {
        if (enDepassement)
            return false;
        int depassements = 0; // counted rather than stopped at the first: vectorised, that is cheaper
        for (int i = 0; i < n; ++i)
            depassements += cretes[i] > seuilDe (plafonds[i]) ? 1 : 0;
        return depassements == 0;
    }

    int32_t getAttenteMax() const noexcept { return attenteMax; }

private:
    static float seuilDe (float plafond) noexcept { return 1.0001f * plafond; } // 0.00087 dB above the ceiling

    bool enDepassement = false;      // an over event is in progress
    bool echantillonDepasse = false; // a plain sample went over during this event
    int32_t attente = 0;             // consecutive samples under the ceiling in this event
    int32_t attenteMax = 480;        // longest gap that still continues an event
    uint32_t generation = 0;         // generation of the counters this event was counted in
};
