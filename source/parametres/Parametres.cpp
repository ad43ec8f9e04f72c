/*
 * Builds the host's parameters from the definition table and writes values to them. Raw and
 * normalised inputs meet in normaliseeDuBrut, so both are limited and snapped by the parameter's
 * own range before a gesture carries them to the host.
 */
#include "parametres/Parametres.h"

#include <algorithm>
#include <cmath>

juce::AudioProcessorValueTreeState::ParameterLayout creerDisposition()
{
    juce::AudioProcessorValueTreeState::ParameterLayout disposition;
    for (const auto& d : definitionsParametres)
    {
        const juce::ParameterID id { d.id, 1 };
        if (d.interrupteur)
            disposition.add (std::make_unique<juce::AudioParameterBool> (id, d.nom, d.defaut > 0.5f));
        else
            disposition.add (std::make_unique<juce::AudioParameterFloat> (id, d.nom,
                                                                          juce::NormalisableRange<float> (d.debut, d.fin, d.pas, 1.0f),
                                                                          d.defaut,
                                                                          juce::AudioParameterFloatAttributes().withLabel (d.unite)));
    }
    return disposition;
}

std::optional<float> normaliseeDuBrut (const juce::RangedAudioParameter& parametre, float brut)
{
    if (! std::isfinite (brut))
        return std::nullopt;

    const auto& plage = parametre.getNormalisableRange();
    // For Ceiling, -1.04 snaps to -1.0, which is 5/6 of the way from -6 to 0: about 0.833.
    return plage.convertTo0to1 (plage.snapToLegalValue (std::clamp (brut, plage.start, plage.end)));
}

std::optional<float> normaliseeLegale (const juce::RangedAudioParameter& parametre, float valeur)
{
    if (! std::isfinite (valeur))
        return std::nullopt;
    // Steps are defined in raw units, hence the detour: for "Clip / Limit", 0.504 becomes 50.4,
    // snaps to 50 and returns as 0.5.
    return normaliseeDuBrut (parametre, parametre.convertFrom0to1 (std::clamp (valeur, 0.0f, 1.0f)));
}

namespace
{
void ecrireGeste (juce::RangedAudioParameter& parametre, float normalisee)
{
    parametre.beginChangeGesture();
    parametre.setValueNotifyingHost (normalisee);
    parametre.endChangeGesture();
}
}

// Unlike ecrireSiChange, this makes a gesture even when the parameter already holds the value.
void ecrireParametre (juce::RangedAudioParameter& parametre, float valeurBrute)
{
    if (const auto normalisee = normaliseeDuBrut (parametre, valeurBrute))
        ecrireGeste (parametre, *normalisee);
}

void ecrireSiChange (juce::RangedAudioParameter& parametre, float normalisee)
{
    // The comparison is exact and nothing here snaps, so callers must pass an already legal value.
    if (parametre.getValue() != normalisee)
        ecrireGeste (parametre, normalisee);
}
