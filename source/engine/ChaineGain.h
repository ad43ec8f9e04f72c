#pragma once

#include "engine/MinimumGlissant.h"
#include "engine/MoyenneGlissante.h"
#include "engine/SuiviGain.h"

/** The limiter's gain chain: the look-ahead's sliding minimum and moving average, then the
    release, sample after sample. A block that requires nothing, met by a chain at rest, skips
    them: it leaves the chain exactly where the samples one by one would, and the gain where it
    is, so quiet material costs almost nothing. */
class ChaineGain
{
public:
    /** Windows of fenetreMin and anticipation samples, the follower for the rate (allocates). */
    void preparer (int fenetreMin, int anticipation, double tauxEchantillonnage);

    /** Turns the gains g[0 … n) that the block's samples require into the gains to apply, in
        place. Returns whether the block took the shortcut. */
    bool suivre (float* g, int n) noexcept;

    const SuiviGain& suivi() const noexcept { return suiviGain; }

private:
    MinimumGlissant minimum;
    MoyenneGlissante moyenne;
    SuiviGain suiviGain;
};
