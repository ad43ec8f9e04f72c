/*
 * Paints a lamp in layers, from bezel to glow, lens and highlight, with v blending the lens colour
 * and scaling the glow and the highlight.
 */
#include "editor/Voyant.h"

#include "editor/Palette.h"

void dessinerVoyant (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour k, float v)
{
    const auto disque = [c] (float rayon) { return juce::Rectangle<float> (2.0f * rayon, 2.0f * rayon).withCentre (c); };

    g.setColour (juce::Colour (0xff0c0a09));
    g.fillEllipse (disque (r + 2.0f));

    // Unlit, the lens keeps a dim, greyed trace of its colour.
    const auto eteinte = k.withMultipliedBrightness (0.35f).withMultipliedSaturation (0.7f);
    const auto lampe = eteinte.interpolatedWith (k, v);

    // The glow reaches 3.2 times the radius, 16 for a lens of 5, so the caller's clip must leave
    // that room.
    if (v > 0.05f)
    {
        g.setGradientFill (juce::ColourGradient (k.withAlpha (v * 0.45f), c, k.withAlpha (0.0f), { c.x + 3.2f * r, c.y }, true));
        g.fillEllipse (disque (3.2f * r));
    }

    g.setGradientFill (juce::ColourGradient (lampe.brighter (0.6f), { c.x - 0.4f * r, c.y - 0.5f * r }, lampe.darker (0.4f),
                                             { c.x + r, c.y + r }, true));
    g.fillEllipse (disque (r));

    // Alpha runs from 89 unlit to 166 fully lit; the clamp keeps an overshooting v within a byte.
    g.setColour (blanc (juce::jlimit (0, 255, juce::roundToInt ((0.35f + 0.3f * v) * 255.0f))));
    g.fillEllipse (juce::Rectangle<float> (0.7f * r, 0.45f * r).withCentre ({ c.x - 0.3f * r, c.y - 0.42f * r }));
}
