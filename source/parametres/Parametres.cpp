#include "parametres/Parametres.h"

#include <algorithm>
#include <cmath>

namespace
{
std::unique_ptr<juce::AudioParameterFloat> flottant (const char* id, const char* nom, float debut, float fin,
                                                     float pas, float defaut, const char* unite)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, nom,
                                                        juce::NormalisableRange<float> (debut, fin, pas, 1.0f),
                                                        defaut,
                                                        juce::AudioParameterFloatAttributes().withLabel (unite));
}
}

juce::AudioProcessorValueTreeState::ParameterLayout creerDisposition()
{
    juce::AudioProcessorValueTreeState::ParameterLayout disposition;
    disposition.add (flottant (ids::entree, "Input", 0.0f, 24.0f, 0.1f, 0.0f, "dB"));
    disposition.add (flottant (ids::plafond, "Ceiling", -6.0f, 0.0f, 0.1f, -1.0f, "dBTP"));
    disposition.add (flottant (ids::caractere, "Clip / Limit", 0.0f, 100.0f, 1.0f, 50.0f, "%"));
    disposition.add (flottant (ids::douceur, "Soft", 0.0f, 100.0f, 1.0f, 30.0f, "%"));
    disposition.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::delta, 1 }, "Delta", false));
    return disposition;
}

void ecrireParametre (juce::RangedAudioParameter& parametre, float valeurBrute)
{
    // Values come from other processes too (the network): NaN would pass any min/max limit.
    if (! std::isfinite (valeurBrute))
        return;

    const auto& plage = parametre.getNormalisableRange();
    const auto limitee = std::clamp (valeurBrute, plage.start, plage.end);

    parametre.beginChangeGesture();
    parametre.setValueNotifyingHost (plage.convertTo0to1 (plage.snapToLegalValue (limitee)));
    parametre.endChangeGesture();
}

void ecrireValeurNormalisee (juce::RangedAudioParameter& parametre, float valeur)
{
    if (! std::isfinite (valeur))
        return;

    parametre.beginChangeGesture();
    parametre.setValueNotifyingHost (std::clamp (valeur, 0.0f, 1.0f));
    parametre.endChangeGesture();
}
