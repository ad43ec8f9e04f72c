#pragma once

#include "editor/OrvaneEditor.h"

/** The Auto key in the header: one release starts listening, stops it, or undoes the applied
    settings; its caption, lamp and progress bar show what the controller is doing. */
class OrvaneEditor::BoutonAuto : public juce::Component, public juce::SettableTooltipClient
{
public:
    BoutonAuto (mirelda::autoreglage::Auto& controleur, juce::AudioProcessorValueTreeState& parametres);

    /** Reads the controller; repaints when the caption, state or progress changed. */
    void rafraichir();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::String texteBouton;
    int etatAffiche = 0;
    float progressionAffichee = 0.0f;
    bool survole = false;
    bool enfonce = false;

private:
    mirelda::autoreglage::Auto& controleur;
    juce::AudioProcessorValueTreeState& parametres;

    JUCE_DECLARE_NON_COPYABLE (BoutonAuto)
};
