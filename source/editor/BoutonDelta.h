#pragma once

#include "editor/OrvaneEditor.h"

/** The Delta key: toggles the "delta" parameter on a release inside it; its lamp and caption
    follow the parameter, whoever changes it. */
class OrvaneEditor::BoutonDelta : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit BoutonDelta (juce::RangedAudioParameter& parametreDelta);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool actif = false;   // the parameter is on
    bool enfonce = false; // pressed and not yet released

private:
    juce::ParameterAttachment attache;

    JUCE_DECLARE_NON_COPYABLE (BoutonDelta)
};
