/*
 * Starts the limiter's gain follower at rest for a sample rate.
 */
#include "engine/SuiviGain.h"

#include "engine/Decibels.h"

void SuiviGain::preparer (double tauxEchantillonnage) noexcept
{
    taux = tauxEchantillonnage;
    gain = 1.0f;
    reductionLissee = 0.0f;
    coefLissage = (float) (1.0 / (dureeSuivi * tauxEchantillonnage));
    // suivre recomputes reductionMesuree only when gain differs from gainMesure, so the pair must
    // start matched.
    gainMesure = gain;
    reductionMesuree = reductionDb (gain);
}
