#pragma once

#include "autoreglage/CompteurSonie.h"
#include "autoreglage/Decision.h"

#include <juce_core/juce_core.h>

namespace hote
{
/** A delivery standard's loudness target and true-peak ceiling. */
struct Preset
{
    const char* nom;
    double cible;   // LUFS integrated
    double plafond; // dBTP
};

inline constexpr Preset presets[] = {
    { "streaming", -14.0, -1.0 }, // the common target of the streaming services
    { "apple", -16.0, -1.0 },     // Apple Music and podcasts
    { "ebu-r128", -23.0, -1.0 },  // European broadcast
    { "atsc-a85", -24.0, -2.0 },  // North American broadcast
};

/** The preset of that name, or null. */
const Preset* trouverPreset (const juce::String& nom);

/** The names of the presets, for messages. */
juce::String nomsDesPresets();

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
