#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A raised light key: a shadow under it (closer while pressed), a brushed-metal gradient that
    stays put while the key moves, and a thin dark edge. The Delta and Auto keys are drawn on it. */
void dessinerTouche (juce::Graphics& g, juce::Rectangle<float> touche, float hautDegrade, float basDegrade, juce::Colour ombre,
                     float decalageOmbre, juce::Colour clair);

/** A release counts only inside the key, so a press dragged away can be abandoned. */
bool relacheDedans (const juce::Component& c, const juce::MouseEvent& e);
