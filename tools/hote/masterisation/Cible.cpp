/*
 * Splits a gain between the plug-in and the host, integrates a meter's blocks with a mono channel
 * counted once or twice, and words how a render landed. The wording goes through the same
 * tolerance test that callers use, so the two agree.
 */
#include "hote/masterisation/Cible.h"

#include <cmath>

namespace hote
{
Repartition repartir (double gain)
{
    if (gain >= 0.0)
        return { (float) gain, 0.0, 1.0f };
    // At -6 dB the Input stays at 0 and the samples are scaled by about 0.501. The -1000 replaces
    // JUCE's default floor of -100 dB, at or below which the factor would be exactly 0.
    return { 0.0f, gain, juce::Decibels::decibelsToGain ((float) gain, -1000.0f) };
}

std::vector<double> compterDeuxFois (std::vector<double> blocs)
{
    for (auto& z : blocs)
        z *= 2.0;
    return blocs;
}

mirelda::autoreglage::SonieIntegree sonieMesuree (const mirelda::autoreglage::CompteurSonie& compteur, bool deuxFois)
{
    return deuxFois ? mirelda::autoreglage::integrer (compterDeuxFois (compteur.blocs())) : compteur.lire();
}

bool cibleAtteinte (double sonieSortie, double cible)
{
    // Inclusive on both sides; an infinite or NaN loudness fails.
    return std::abs (sonieSortie - cible) <= toleranceCible;
}

juce::String bilanCible (const mirelda::autoreglage::Decision& d, const mirelda::autoreglage::Visee& visee)
{
    using mirelda::autoreglage::gainMax, mirelda::autoreglage::ecrasementPermis;
    const auto dB = [] (double x) { return juce::String (x, 1); };
    const auto gain = (d.gain > 0.0 ? "+" : "") + dB (d.gain) + " dB";
    if (cibleAtteinte (d.sortie.sonie, visee.cible))
        return "gain " + gain + " -> " + dB (d.sortie.sonie) + " LUFS, " + dB (d.ecrasement) + " dB of peaks removed at most";
    // A gain at gainMax blames the Input's range, a lower one the peaks; an output above its
    // target falls through to the line without a reason.
    if (d.limite && d.sortie.sonie < visee.cible)
        return "target " + dB (visee.cible) + " LUFS not reached: "
               + (d.gain >= gainMax ? "the plug-in's Input goes no higher than +" + juce::String (juce::roundToInt (gainMax)) + " dB"
                                    : "it would take more than " + juce::String (juce::roundToInt (ecrasementPermis)) + " dB of peaks removed")
               + "; gain " + gain + " -> " + dB (d.sortie.sonie) + " LUFS";
    return "target " + dB (visee.cible) + " LUFS not reached: gain " + gain + " -> " + dB (d.sortie.sonie) + " LUFS";
}
}
