/*
 * Draws a knob whose value and mouse handling live in an inner slider. The constructor sets that
 * slider up, then hands it to a LienCurseur, which gives it the parameter's range; after that,
 * value changes ask for a repaint. paint reads the value back from the slider and turns it into an
 * angle with angleDe, the function that also places the scale's marks, so pointer and marks agree.
 * Drawing runs back to front, since later layers cover parts of earlier ones.
 */
#include "editor/BoutonRotatif.h"

#include "editor/Palette.h"
#include "editor/SansDessin.h"
#include "editor/Textes.h"

#include <cmath>

namespace
{
// The scale sweeps 270°, from −135° (seven o'clock) to +135° (five o'clock).
constexpr float angleDebut = -2.356194f;
constexpr float balayage = 4.712388f;

// Knob geometry around its centre C = (w/2, 82): body radius R = 34.
constexpr float centreY = 82.0f;
constexpr float rayon = 34.0f;

// Angles run clockwise from straight up while y grows downwards, hence the minus: theta = π/2
// gives (c.x + distance, c.y).
juce::Point<float> pointA (juce::Point<float> c, float theta, float distance)
{
    return { c.x + distance * std::sin (theta), c.y - distance * std::cos (theta) };
}

void rayonDe (juce::Graphics& g, juce::Point<float> c, float theta, float de, float a, float epaisseur)
{
    g.drawLine ({ pointA (c, theta, de), pointA (c, theta, a) }, epaisseur);
}

juce::Rectangle<float> carre (float x, float y, float cote) { return { x, y, cote, cote }; }
}

OrvaneEditor::Bouton::Bouton (juce::AudioProcessorValueTreeState& parametres, const juce::String& id, const juce::String& titre,
                              Graduations g, std::function<juce::String (double)> format)
    : etiquette (titre), graduations (std::move (g)), formatValeur (std::move (format))
{
    curseur.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The drawn scale, one turn further on: 3.9269915 − 2π = −2.356194, and 8.6393795 − 3.9269915
    // = 4.712388.
    curseur.setRotaryParameters (3.9269915f, 8.6393795f, true);
    curseur.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    auto* parametre = parametres.getParameter (id);
    jassert (parametre != nullptr);
    const auto& plage = parametre->getNormalisableRange();
    const double parDefaut = plage.snapToLegalValue (parametre->convertFrom0to1 (parametre->getDefaultValue()));
    curseur.setDoubleClickReturnValue (true, parDefaut, juce::ModifierKeys::altModifier);

    curseur.setLookAndFeel (&sansDessin());
    curseur.setMouseDragSensitivity (260);
    curseur.onValueChange = [this] { repaint(); };
    addAndMakeVisible (curseur);

    // Done last, because building the link sets the slider's range and pushes the parameter's
    // current value into it.
    attache = std::make_unique<LienCurseur> (*parametre, curseur);

    // Clicks beside the knob fall through to the editor; those on the knob reach the slider.
    setInterceptsMouseClicks (false, true);
}

// Detaches the look-and-feel before the members go. attache is declared after curseur, so it is
// destroyed first and unregisters from a slider that still exists.
OrvaneEditor::Bouton::~Bouton() { curseur.setLookAndFeel (nullptr); }

void OrvaneEditor::Bouton::setTooltip (const juce::String& texte)
{
    juce::SettableTooltipClient::setTooltip (texte);
    curseur.setTooltip (texte);
}

// Asks the slider for the proportion, so any skew in the parameter's range shapes the scale too.
// Proportion 0.5 gives 0.5 × 4.712388 − 2.356194 = 0, straight up.
float OrvaneEditor::Bouton::angleDe (double valeur)
{
    return static_cast<float> (curseur.valueToProportionOfLength (valeur)) * balayage + angleDebut;
}

void OrvaneEditor::Bouton::resized()
{
    // The square must stay centred on the drawn knob: vertically 37 + 45 = 82, which is centreY. A
    // width of 155 gives 32.5, rounded to 32.
    const auto x = static_cast<int> (std::nearbyint (getWidth() * 0.5 - 45.0)); // halves to even
    curseur.setBounds (x, 37, 90, 90);
}

void OrvaneEditor::Bouton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const juce::Point<float> c { w / 2.0f, centreY };
    const auto& palette = *paletteCourante;

    g.setColour (palette.encre);
    g.setFont (policeEtiquette (12.5f));
    g.drawText (etiquette, juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmin (static_cast<float> (getHeight()), 16.0f)),
                juce::Justification::centred, true);

    // Minor ticks every tenth of the sweep, except where a labelled mark already stands.
    g.setColour (palette.encreDiscrete);
    for (int i = 0; i <= 10; ++i)
    {
        const float theta = static_cast<float> (i) * balayage / 10.0f + angleDebut;
        bool sousUneMarque = false;
        // Ticks are 27° apart and 0.12 rad is about 6.9°, so a mark hides one tick at most: a mark
        // at mid-scale has theta 0 and hides tick 5.
        for (const auto& [valeur, texte] : graduations)
            sousUneMarque = sousUneMarque || std::abs (angleDe (valeur) - theta) < 0.12f;
        if (! sousUneMarque)
            rayonDe (g, c, theta, 43.0f, 48.0f, 1.2f);
    }

    // Labels sit just outside the scale, further out the wider they are along their direction.
    const juce::Font policeMarques (11.0f, juce::Font::bold);
    g.setFont (policeMarques);
    for (const auto& [valeur, texte] : graduations)
    {
        const float theta = angleDe (valeur);
        g.setColour (palette.encre);
        rayonDe (g, c, theta, 43.0f, 49.5f, 1.6f);
        const float tw = policeMarques.getStringWidthFloat (texte);
        const float fh = policeMarques.getHeight();
        // Adds the text's half extent along theta, keeping its near edge about 52 from the centre:
        // at the top only half the height counts, at three o'clock only half the width.
        const float e = 52.0f + std::abs (std::sin (theta)) * tw / 2.0f + std::abs (std::cos (theta)) * fh / 2.0f;
        g.drawText (texte, juce::Rectangle<float> (tw + 4.0f, fh + 2.0f).withCentre (pointA (c, theta, e)),
                    juce::Justification::centred, false);
    }

    // A shadow disc, centred at 50.89 + 36.55 = 87.44, so it shows mostly below the body, which
    // ends at 116.
    g.setColour (noir (89));
    g.fillEllipse (carre (c.x - 36.55f, 50.89f, 73.1f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3d42), c.x - rayon, 48.0f, juce::Colour (0xff060607),
                                             c.x + rayon, 116.0f, false));
    g.fillEllipse (carre (c.x - rayon, 48.0f, 2.0f * rayon));

    // Knurling: sixty grooves, alternately brighter and fainter.
    for (int j = 0; j < 60; ++j)
    {
        g.setColour (blanc (j % 2 == 0 ? 33 : 10));
        rayonDe (g, c, static_cast<float> (j) * juce::MathConstants<float>::twoPi / 60.0f, 28.56f, 33.49f, 1.0f);
    }

    const auto coiffe = carre (c.x - 26.52f, 55.48f, 53.04f);
    // Stroked before the cap is filled: the fill then hides the inner half of the line and leaves
    // a thin dark edge.
    g.setColour (noir (178));
    g.drawEllipse (coiffe, 1.2f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4b4f56), c.x - 9.282f, 70.066f, juce::Colour (0xff121316),
                                             c.x + 15.912f, 100.564f, true));
    g.fillEllipse (coiffe);

    g.setColour (blanc (26));
    g.fillEllipse (c.x - 19.89f, 63.436f, 23.868f, 13.26f);

    const float theta = angleDe (curseur.getValue());
    const juce::Line<float> aiguille { pointA (c, theta, 7.48f), pointA (c, theta, 31.62f) };
    g.setColour (noir (128));
    const juce::Point<float> decalage { 0.8f, 0.8f };
    g.drawLine ({ aiguille.getStart() + decalage, aiguille.getEnd() + decalage }, 3.4f);
    g.setColour (juce::Colour (0xfff8fafc));
    g.drawLine (aiguille, 3.0f);

    g.setColour (palette.encre);
    g.setFont (policeChiffres (11.5f, juce::Font::bold));
    g.drawText (formatValeur (curseur.getValue()), juce::Rectangle<float> (0.0f, 137.18f, w, 14.0f), juce::Justification::centred,
                true);
}
