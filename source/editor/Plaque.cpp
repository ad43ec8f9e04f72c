/*
 * Paints the faceplate from back to front: metal gradient, grain and sheen, edge lines, rails with
 * screws, lettering, the engraved line, and last the two measurement panels. The zones are the
 * editor's and must be laid out before painting. Later layers cover earlier ones, so the order of
 * the calls is part of the look.
 */
#include "editor/OrvaneEditor.h"

#include "editor/Grain.h"
#include "editor/Palette.h"
#include "editor/Textes.h"

namespace
{
// A side rail with its two screws; `bordInterieur` is the x of its inner shadow line.
void dessinerRail (juce::Graphics& g, juce::Rectangle<float> p, float rx, int bordInterieur, juce::Colour couleurBord)
{
    // The fill is translucent, so the metal and grain beneath still show through the rail.
    g.setColour (couleurBord.withAlpha (static_cast<juce::uint8> (140)));
    g.fillRect (rx, p.getY() + 1.0f, 30.0f, juce::jmax (p.getHeight() - 2.0f, 0.0f));
    g.setColour (noir (64));
    g.drawVerticalLine (bordInterieur, p.getY() + 2.0f, p.getBottom() - 2.0f);

    const float cx = rx + 15.0f;
    // One screw 34 from the top and one 34 from the bottom, each a dark upright slot with the head
    // painted over its middle.
    for (const float cy : { p.getY() + 34.0f, p.getBottom() - 34.0f })
    {
        g.setColour (juce::Colour (0xff3f4652));
        g.fillRoundedRectangle (cx - 6.0f, cy - 11.0f, 12.0f, 22.0f, 6.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff5f5f4), cx - 6.5f, cy - 6.5f, juce::Colour (0xff57534e), cx + 6.5f,
                                                 cy + 6.5f, false));
        g.fillEllipse (cx - 6.5f, cy - 6.5f, 13.0f, 13.0f);
        g.setColour (juce::Colour (0xcc292524));
        // The screwdriver slot, centred on the head and tilted by about 20 degrees: it falls 3.25
        // over a width of 9.1.
        g.drawLine (cx - 4.55f, cy - 1.625f, cx + 4.55f, cy + 1.625f, 1.82f);
    }
}
}

void OrvaneEditor::dessinerPlaque (juce::Graphics& g)
{
    const auto& palette = *paletteCourante;
    const auto p = zonePlaque.toFloat();
    const float x = p.getX(), y = p.getY(), w = p.getWidth(), h = p.getHeight();

    g.setGradientFill (juce::ColourGradient (palette.plaqueHaut, 0.0f, y, palette.plaqueBas, 0.0f, y + h, false));
    g.fillRoundedRectangle (p, 5.0f);

    {
        // The clip holds for the grain and the sheen only; leaving the block restores the previous
        // clip region for everything drawn after it.
        juce::Graphics::ScopedSaveState etatSauve (g);
        g.reduceClipRegion (p.toNearestInt());
        dessinerGrain (g, p);
        // A soft sheen from the upper left, as from a lamp above the rack.
        g.setGradientFill (juce::ColourGradient (blanc (71), x + 0.5f * w - 0.2f * w, y, blanc (0), x + 0.5f * w + 0.15f * w,
                                                 y + 0.6f * h, false));
        g.fillRect (p);
    }

    g.setColour (blanc (178));
    g.drawHorizontalLine (static_cast<int> (y) + 1, x + 4.0f, x + w - 4.0f);
    g.setColour (noir (115));
    g.drawHorizontalLine (static_cast<int> (y + h) - 1, x + 4.0f, x + w - 4.0f);

    // The inner line is on the right of the left rail and on the left of the right one: for a
    // plate from x = 0 to 800, at 30 and at 770.
    dessinerRail (g, p, x, static_cast<int> (x + 30.0f), palette.plaqueBord);
    dessinerRail (g, p, x + w - 30.0f, static_cast<int> (x + w - 30.0f), palette.plaqueBord);

    // Lettering is placed from the inner edge of the left rail, which is 30 wide.
    const float X0 = static_cast<float> (zonePlaque.getX() + 30);
    const float Y0 = static_cast<float> (zonePlaque.getY());
    const float H0 = static_cast<float> (juce::jmax (zonePlaque.getHeight(), 0));
    g.setColour (palette.encre);
    g.setFont (policeEtiquette (15.0f));
    g.drawText ("ORVANE", juce::Rectangle<float> (X0 + 24.0f, Y0 + 12.0f, 200.0f, 20.0f), juce::Justification::centredLeft, true);
    g.setColour (palette.encreDiscrete);
    g.setFont (policeEtiquette (9.0f));
    g.drawText ("TRUE PEAK CLIPPER / LIMITER", juce::Rectangle<float> (X0 + 98.0f, Y0 + 13.0f, 260.0f, 20.0f),
                juce::Justification::centredLeft, true);
    g.drawText ("MIRELDA", juce::Rectangle<float> (X0 + 24.0f, Y0 + H0 - 26.0f, 200.0f, 16.0f), juce::Justification::centredLeft,
                true);

    // The engraved line under the knob row: a dark cut with its lit lower lip.
    const float ys = static_cast<float> (zonePlaque.getY() + 222);
    const float debut = X0 + 20.0f, fin = static_cast<float> (zoneMesures.getX() - 18);
    // Skipped when the meters leave no room: with the plate at x = 0 the line starts at 50, so the
    // meter zone must begin beyond 68.
    if (fin - debut > 0.0f)
    {
        g.setColour (noir (56));
        g.drawHorizontalLine (static_cast<int> (ys), debut, fin);
        g.setColour (blanc (140));
        g.drawHorizontalLine (static_cast<int> (ys) + 1, debut, fin);
    }

    dessinerMesures (g, zoneMesures.toFloat());
    dessinerFantomes (g, zoneFantomes.toFloat());
}
