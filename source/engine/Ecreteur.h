#pragma once

#include "engine/Cibles.h"
#include "engine/Reglages.h"
#include "engine/VersionsProcesseur.h"

/** The oversampled soft-knee clipper: settings to thresholds, and the clipping itself. */
namespace Ecreteur
{
/** Clamps each setting to what the engine handles and turns it into a linear target. */
Cibles calculerCibles (const Reglages& r) noexcept;

/** Clips the n oversampled values of one channel in place, the threshold and knee moving
    linearly from (seuilDebut, genouDebut) to (seuil, genou) over the n values; seuil = 0
    leaves the values unchanged. Each value's magnitude before clipping raises
    cretes[j >> nbEtages], the entry of the host sample it belongs to.
    Returns the largest ratio of a clipped value to the threshold in force (0 if none).
    Eight values at a time in the v3 and v4 versions, four in the portable one, each computed
    exactly as the one-value formula would, so that every version gives the same bits. */
float ecreterCanal (VersionProcesseur version, float* valeurs, int n, int nbEtages,
                    float seuilDebut, float genouDebut, float seuil, float genou,
                    float* cretes) noexcept;
}
