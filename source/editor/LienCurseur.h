#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Keeps a slider and a parameter in step as the framework's slider attachment does (the
    slider takes the parameter's range, step and default, and follows it whoever changes it),
    with one difference for the host: a gesture begins with the first change a mouse action
    makes, not with the press. A click that moves nothing makes no gesture, and a double-click,
    which arrives as two clicks and then the double-click itself, makes exactly one. */
class LienCurseur : private juce::Slider::Listener
{
public:
    LienCurseur (juce::RangedAudioParameter& parametre, juce::Slider& curseur);
    ~LienCurseur() override;

private:
    void suivreParametre (float valeur);

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& curseur;
    juce::ParameterAttachment attache;
    bool suitParametre = false; // the slider is being set from the parameter: nothing to write back
    bool souris = false;        // a mouse action is under way
    bool geste = false;         // and it has begun a gesture

    JUCE_DECLARE_NON_COPYABLE (LienCurseur)
};
