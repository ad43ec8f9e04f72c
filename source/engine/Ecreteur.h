#pragma once

#include "engine/Reglages.h"
#include "engine/VersionsProcesseur.h"

/** The linear targets one call of the engine works towards, from the user's settings. */
struct Cibles
{
    float gainPlafond = 1.0f; // the ceiling, linear
    float gainEntree = 1.0f;  // the input gain, linear
    float seuil = 0.0f;       // clip threshold, linear; 0 when the clipper is off
    float genou = 0.0f;       // half-width of the clipper's knee, linear
};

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
    Eight values at a time, each computed exactly as the one-value formula would, in every
    version. */
float ecreterCanal (VersionProcesseur version, float* valeurs, int n, int nbEtages,
                    float seuilDebut, float genouDebut, float seuil, float genou,
                    float* cretes) noexcept;
}
