#pragma once

#include "engine/Decibels.h"

#include <algorithm>
#include <cmath>

/** The limiter's gain, following the look-ahead's smoothed required gain: down at once (the
    moving average already spreads each drop over the look-ahead), back up with a release from
    40 ms after a light touch to 250 ms once 4 dB are being taken, set by a 0.3 s follower of
    the reduction in dB. */
class SuiviGain
{
public:
    /** Gain 1, no reduction, time constants for the rate. */
    void preparer (double tauxEchantillonnage) noexcept;

    /** One sample: moves the gain towards `cible` (at most 1) and returns it. */
    float suivre (float cible) noexcept
    {
        if (gain > cible)
            gain = cible;
        else if (gain < cible) // at the target the release would add nothing
        {
            // Branches, not a clamp: past the longest release, the usual case of heavy limiting,
            // the time constant is known before the follower's logarithm is, and the gain's
            // chain need not wait for it.
            const float part = reductionLissee >= reductionReleaseLongue ? 1.0f
                               : reductionLissee <= 0.0f                 ? 0.0f
                                                                         : reductionLissee / reductionReleaseLongue;
            const double tau = releaseCourte + releaseAllongement * part;
            const float suivant = (float) (gain + (cible - gain) / (tau * taux));
            // A release towards no reduction whose step rounds to nothing has ended: the gain
            // would otherwise stop for good some hundreds of ulps under 1 (thousands at high
            // rates), a reduction that never ends.
            gain = suivant == gain && cible == 1.0f ? 1.0f : suivant;
        }

        // A gain that holds still (silence, a steady reduction) needs no new logarithm.
        if (gain != gainMesure)
        {
            gainMesure = gain;
            reductionMesuree = reductionDbRapide (gain);
        }
        // Likewise the follower, once nothing is taken: its step underflows a hair above 0.
        const float lissee = reductionLissee + (reductionMesuree - reductionLissee) * coefLissage;
        reductionLissee = lissee == reductionLissee && reductionMesuree == 0.0f ? 0.0f : lissee;
        return gain;
    }

    /** Whether targets of 1 would leave everything as it is, to the last bit: if one step
        changes nothing, no number of steps will, and the gain stays at getGain(). That is where
        a release ends: the gain at 1 and the follower at 0, as if nothing had been limited. */
    bool auRepos() const noexcept
    {
        SuiviGain apres = *this;
        apres.suivre (1.0f);
        return apres.gain == gain && apres.reductionLissee == reductionLissee && apres.gainMesure == gainMesure
               && apres.reductionMesuree == reductionMesuree;
    }

    float getGain() const noexcept { return gain; }
    float getReductionLissee() const noexcept { return reductionLissee; } // dB

private:
    // The release time, in seconds: from releaseCourte after a light touch, lengthened by up to
    // releaseAllongement as the followed reduction grows to reductionReleaseLongue dB.
    static constexpr double releaseCourte = 0.04;
    static constexpr double releaseAllongement = 0.21;
    static constexpr float reductionReleaseLongue = 4.0f;
    static constexpr double dureeSuivi = 0.3; // the reduction's follower, in seconds

    double taux = 48000.0;
    float gain = 1.0f;
    float reductionLissee = 0.0f; // dB, 0.3 s follower of the reduction: sets the release time
    float coefLissage = 0.0f;     // 1 / (dureeSuivi × rate)
    float gainMesure = 1.0f;      // the gain whose reduction in dB is reductionMesuree
    float reductionMesuree = 0.0f;
};
