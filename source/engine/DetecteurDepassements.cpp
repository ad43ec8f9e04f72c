/*
 * Resets the over detector and converts its 10 ms gap to samples: 441 at 44.1 kHz.
 */
#include "engine/DetecteurDepassements.h"

#include <algorithm>
#include <cmath>

void DetecteurDepassements::preparer (double tauxEchantillonnage) noexcept
{
    enDepassement = false;
    echantillonDepasse = false;
    attente = 0;
    attenteMax = (int32_t) std::max (1L, std::lround (0.01 * tauxEchantillonnage));
}
