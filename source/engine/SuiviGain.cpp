/*
 * Puts the gain follower at rest for a sample rate.
 */
#include "engine/SuiviGain.h"

void SuiviGain::preparer (double tauxEchantillonnage) noexcept
{
    taux = tauxEchantillonnage;
    gain = 1.0f;
    reductionLissee = 0.0f;
    coefLissage = (float) (1.0 / (dureeSuivi * tauxEchantillonnage));
    // Cached with its dB value below; suivre recomputes both only once gain differs.
    gainMesure = gain;
    reductionMesuree = -20.0f * std::log10 (std::max (1e-6f, gain));
}
