/*
 * Draws the raised key from back to front, shadow, metal, then edge, and tests where a press was
 * released.
 */
#include "editor/Touche.h"

#include "editor/Palette.h"

void dessinerTouche (juce::Graphics& g, juce::Rectangle<float> touche, float hautDegrade, float basDegrade, juce::Colour ombre,
                     float decalageOmbre, juce::Colour clair)
{
    g.setColour (ombre);
    g.fillRoundedRectangle (touche.translated (0.0f, decalageOmbre), 6.0f);
    g.setGradientFill (juce::ColourGradient::vertical (clair, hautDegrade, juce::Colour (0xff8b939e), basDegrade));
    g.fillRoundedRectangle (touche, 6.0f);
    g.setColour (noir (89));
    g.drawRoundedRectangle (touche, 6.0f, 1.0f);
}

// The position is relative to the component that received the event, so c must be that component.
bool relacheDedans (const juce::Component& c, const juce::MouseEvent& e) { return c.getLocalBounds().contains (e.getPosition()); }
