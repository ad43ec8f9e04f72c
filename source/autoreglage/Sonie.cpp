/*
 * Measures a whole buffer in one call: a fresh meter is fed once, then read.
 */
#include "autoreglage/Sonie.h"

#include <algorithm>

namespace mirelda::autoreglage
{
SonieIntegree mesurer (const juce::AudioBuffer<float>& tampon, double taux)
{
    // Leaves before a meter is built for zero channels.
    if (tampon.getNumChannels() < 1)
        return {};

    CompteurSonie compteur (taux, std::min (tampon.getNumChannels(), 2));
    compteur.ajouter (tampon.getArrayOfReadPointers(), tampon.getNumSamples());
    return compteur.lire();
}
}
