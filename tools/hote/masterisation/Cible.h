#pragma once

#include "autoreglage/CompteurSonie.h"
#include "autoreglage/Decision.h"

#include <juce_core/juce_core.h>

namespace hote
{
/** LU: as close as a loudness meter's reading can be trusted to be reproduced by another, and
    so how close to its target an output's loudness counts as on it. */
inline constexpr double toleranceCible = 0.1;

/** A total gain as the host applies it: what is positive through the plug-in's Input, what is
    negative as a gain before the plug-in, whose Input cannot lower the level. */
struct Repartition
{
    float entree = 0.0f;      // dB, the Input parameter
    double gainHoteDb = 0.0;  // dB before the plug-in, 0 or negative
    float facteurHote = 1.0f; // the same as a factor on the samples
};

Repartition repartir (double gain);

/** One line for the user on the outcome: the target reached, or what held the gain. */
juce::String bilanCible (const mirelda::autoreglage::Decision& d, const mirelda::autoreglage::Visee& visee);

/** Loudness blocks (CompteurSonie::blocs) of a mono signal as two speakers play it: each block's
    power counted twice, as BS.1770 sums a channel played on both sides, 3.01 dB more. The gates
    then fall on those louder blocks, as a two-channel meter's would; integrer takes them. */
std::vector<double> compterDeuxFois (std::vector<double> blocs);

/** The integrated loudness of what `compteur` heard, its one channel counted twice when
    `deuxFois` (see compteDouble). */
mirelda::autoreglage::SonieIntegree sonieMesuree (const mirelda::autoreglage::CompteurSonie& compteur, bool deuxFois);

/** Whether the output's loudness counts as on target. */
bool cibleAtteinte (double sonieSortie, double cible);
}
