#pragma once

#include "editor/LienCurseur.h"
#include "editor/OrvaneEditor.h"

#include <utility>
#include <vector>

/** A machined rotary knob on the faceplate, drawn entirely here: title, scale with labelled
    marks, the knob body and its pointer, the value text. An invisible slider inside takes the
    mouse (vertical drag over 260 px, double-click or Alt-click for the default) and carries
    the link to the parameter. */
class OrvaneEditor::Bouton : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Graduations = std::vector<std::pair<double, juce::String>>;

    Bouton (juce::AudioProcessorValueTreeState& parametres, const juce::String& id, const juce::String& titre,
            Graduations graduations, std::function<juce::String (double)> formatValeur);
    ~Bouton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The tooltip window asks the component under the pointer, which is the inner slider. */
    void setTooltip (const juce::String& texte) override;

    juce::Slider curseur;

private:
    /** The angle from twelve o'clock, clockwise, at which a value sits on the scale. */
    float angleDe (double valeur);

    std::unique_ptr<LienCurseur> attache;
    juce::String etiquette;
    Graduations graduations;
    std::function<juce::String (double)> formatValeur;

    JUCE_DECLARE_NON_COPYABLE (Bouton)
};
