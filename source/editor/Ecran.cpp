#include "editor/Ecran.h"

#include "editor/Palette.h"

void dessinerEcran (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The rim sits a pixel low, as light catching the lower lip of a cut-out.
    g.setColour (blanc (153));
    g.drawRoundedRectangle (r.getX() - 1.5f, r.getY() - 1.5f + 1.0f, juce::jmax (r.getWidth() + 3.0f, 0.0f),
                            juce::jmax (r.getHeight() + 3.0f, 0.0f), 7.0f, 1.0f);

    g.setColour (paletteCourante->ecran);
    g.fillRoundedRectangle (r, 6.0f);

    g.setColour (noir (153));
    g.drawRoundedRectangle (r, 6.0f, 1.2f);
}
