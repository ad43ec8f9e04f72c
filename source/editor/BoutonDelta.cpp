/*
 * Draws a two-state key tied to a parameter through an attachment. A release writes the opposite
 * value to the parameter, and the attachment's callback then updates actif and repaints, so clicks
 * and outside changes take the same path.
 */
#include "editor/BoutonDelta.h"

#include "editor/Palette.h"
#include "editor/Textes.h"
#include "editor/Touche.h"
#include "editor/Voyant.h"

OrvaneEditor::BoutonDelta::BoutonDelta (juce::RangedAudioParameter& parametreDelta)
    : attache (
        parametreDelta, [this] (float valeur) { actif = valeur > 0.5f; repaint(); }, nullptr)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The attachment reports only later changes by itself; without this call a parameter already
    // on would show as off.
    attache.sendInitialUpdate();
}

void OrvaneEditor::BoutonDelta::mouseDown (const juce::MouseEvent&)
{
    enfonce = true;
    repaint();
}

void OrvaneEditor::BoutonDelta::mouseUp (const juce::MouseEvent& e)
{
    enfonce = false;
    // actif is not set here: it follows from the callback. The complete gesture lets the host
    // record the click as one edit.
    if (relacheDedans (*this, e))
        attache.setValueAsCompleteGesture (actif ? 0.0f : 1.0f);
    repaint();
}

void OrvaneEditor::BoutonDelta::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    // Centres the 64 px key: a width of 100 gives x0 = 18.
    const float x0 = w / 2.0f - 32.0f;
    const float d = enfonce ? 1.5f : 0.0f;
    const auto& palette = *paletteCourante;

    g.setColour (palette.encre);
    g.setFont (policeEtiquette (12.5f));
    g.drawText ("DELTA", juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmin (static_cast<float> (getHeight()), 16.0f)),
                juce::Justification::centred, true);

    dessinerTouche (g, { x0, 26.0f + d, 64.0f, 40.0f }, 26.0f, 66.0f, noir (89), (enfonce ? 1.0f : 3.0f) - d,
                    juce::Colour (0xfff8fafc));
    dessinerVoyant (g, { x0 + 32.0f, 46.0f + d }, 5.5f, palette.accentClip, actif ? 1.0f : 0.0f);

    g.setColour (palette.encreDiscrete);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    // Vertical positions are fixed, so this caption needs a component at least 87 px high (73 +
    // 14).
    g.drawText (actif ? texteUtf8 ("ce qui est retir\xc3\xa9") : juce::String ("le son"), juce::Rectangle<float> (0.0f, 73.0f, w, 14.0f),
                juce::Justification::centred, true);
}
