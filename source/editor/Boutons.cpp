/*
 * Implements two clickable keys that share their drawing and their rule for a valid release. The
 * DELTA key writes its parameter on a click and learns the new state only through the attachment's
 * callback, so changes made elsewhere show up the same way. The auto key passes clicks to its
 * controller, and rafraichir copies the controller's caption, state and progress into fields. Its
 * paint draws from those copies alone, so rafraichir has to be called repeatedly for the display
 * to follow.
 */
#include "editor/Boutons.h"

#include "autoreglage/Auto.h"
#include "editor/Legendes.h"
#include "editor/Palette.h"
#include "editor/Textes.h"
#include "editor/Voyant.h"

#include <cmath>

namespace
{
// A raised light key: a shadow under it (closer while pressed), a brushed-metal gradient that
// stays put while the key moves, and a thin dark edge.
void dessinerTouche (juce::Graphics& g, juce::Rectangle<float> touche, float hautDegrade, float basDegrade, juce::Colour ombre,
                     float decalageOmbre, juce::Colour clair)
{
    // The shadow goes first, so that the key covers all of it but the edge that sticks out.
    g.setColour (ombre);
    g.fillRoundedRectangle (touche.translated (0.0f, decalageOmbre), 6.0f);
    g.setGradientFill (juce::ColourGradient::vertical (clair, hautDegrade, juce::Colour (0xff8b939e), basDegrade));
    g.fillRoundedRectangle (touche, 6.0f);
    g.setColour (noir (89));
    g.drawRoundedRectangle (touche, 6.0f, 1.0f);
}

// A release counts only inside the key, so a press dragged away can be abandoned.
bool relacheDedans (const juce::Component& c, const juce::MouseEvent& e) { return c.getLocalBounds().contains (e.getPosition()); }

int arrondi (float x) { return static_cast<int> (std::nearbyint (x)); } // halves to even
}

OrvaneEditor::BoutonDelta::BoutonDelta (juce::RangedAudioParameter& parametreDelta)
    : attache (parametreDelta, [this] (float valeur) { actif = valeur > 0.5f; repaint(); }, nullptr)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Without this the key would ignore the parameter's current value until its next change.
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
    // actif is not flipped here: the callback does it once the parameter has changed. The complete
    // gesture lets the host see the click as one edit.
    if (relacheDedans (*this, e))
        attache.setValueAsCompleteGesture (actif ? 0.0f : 1.0f);
    // A release outside the key changes no parameter and triggers no callback, yet the key must
    // still rise.
    repaint();
}

void OrvaneEditor::BoutonDelta::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const float x0 = w / 2.0f - 32.0f;
    const float d = enfonce ? 1.5f : 0.0f;
    const auto& palette = *paletteCourante;

    g.setColour (palette.encre);
    g.setFont (policeEtiquette (12.5f));
    g.drawText ("DELTA", juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmin (static_cast<float> (getHeight()), 16.0f)),
                juce::Justification::centred, true);

    // The helper measures the shadow from the moved key, so d is taken off to place it from the
    // resting position: top at 26 + 3 = 29 when released, 27.5 − 0.5 = 27 when pressed.
    dessinerTouche (g, { x0, 26.0f + d, 64.0f, 40.0f }, 26.0f, 66.0f, noir (89), (enfonce ? 1.0f : 3.0f) - d,
                    juce::Colour (0xfff8fafc));
    dessinerVoyant (g, { x0 + 32.0f, 46.0f + d }, 5.5f, palette.accentClip, actif ? 1.0f : 0.0f);

    g.setColour (palette.encreDiscrete);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    // The caption ends at y = 87, the least height that shows it whole.
    g.drawText (actif ? texteUtf8 ("ce qui est retir\xc3\xa9") : juce::String ("le son"), juce::Rectangle<float> (0.0f, 73.0f, w, 14.0f),
                juce::Justification::centred, true);
}

OrvaneEditor::BoutonAuto::BoutonAuto (mirelda::autoreglage::Auto& c, juce::AudioProcessorValueTreeState& p)
    : controleur (c), parametres (p)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void OrvaneEditor::BoutonAuto::rafraichir()
{
    using Etat = mirelda::autoreglage::Auto::Etat;
    const auto legende = legendeAuto (controleur.lireEtat(), controleur.lirePosition(), controleur.lireCapacite());
    // The state is read again for the lamp and the bar: the caption may lag it by one tick,
    // never the other way round.
    const auto etat = controleur.lireEtat();
    // Outside Ecoute the progress is held at 0, so a changing position cannot cause repaints.
    const float progression = etat == Etat::Ecoute ? progressionAuto (controleur.lirePosition(), controleur.lireCapacite()) : 0.0f;

    // Progress is compared with the value last painted, which moves only on a repaint, so small
    // steps add up: two steps of 0.002 make 0.004 and redraw. Storing it on every call would
    // freeze a slow bar.
    if (legende != texteBouton || etat != etatAffiche || std::abs (progression - progressionAffichee) > 0.003f)
    {
        texteBouton = legende;
        etatAffiche = etat;
        progressionAffichee = progression;
        repaint();
    }
}

void OrvaneEditor::BoutonAuto::mouseEnter (const juce::MouseEvent&)
{
    survole = true;
    repaint();
}

void OrvaneEditor::BoutonAuto::mouseExit (const juce::MouseEvent&)
{
    survole = false;
    repaint();
}

void OrvaneEditor::BoutonAuto::mouseDown (const juce::MouseEvent&)
{
    enfonce = true;
    repaint();
}

void OrvaneEditor::BoutonAuto::mouseUp (const juce::MouseEvent& e)
{
    enfonce = false;
    if (relacheDedans (*this, e))
        controleur.clic (parametres);
    // Shows the outcome of the click at once instead of at the next refresh. It repaints only when
    // something differs, so the repaint below is still needed to raise the key.
    rafraichir();
    repaint();
}

void OrvaneEditor::BoutonAuto::paint (juce::Graphics& g)
{
    using Etat = mirelda::autoreglage::Auto::Etat;
    const auto& palette = *paletteCourante;
    const float W2 = static_cast<float> (juce::jmax (getWidth() - 2, 0));
    // Leaves 1 px around the key and 3 px for its shadow: at a height of 40 the key spans 1 to 36
    // and the shadow ends at 39. The clamps keep a tiny component from giving negative sizes.
    const float H2 = static_cast<float> (juce::jmax (juce::jmax (getHeight() - 2, 0) - 3, 0));
    const float y0 = 1.0f + (enfonce ? 1.5f : 0.0f);
    const bool ecoute = etatAffiche == Etat::Ecoute;
    const bool allume = ecoute || etatAffiche == Etat::Calcul || etatAffiche == Etat::Applique;

    // The gradient's ends follow y0 and so travel with the pressed key, whereas DELTA passes fixed
    // ones.
    dessinerTouche (g, { 1.0f, y0, W2, H2 }, y0, y0 + H2, palette.ombre, enfonce ? 1.0f : 3.0f,
                    survole ? juce::Colours::white : juce::Colour (0xfff8fafc));
    // The lamp rises 2 px while listening, to make room for the bar.
    dessinerVoyant (g, { 18.0f, y0 + H2 / 2.0f - (ecoute ? 2.0f : 0.0f) }, 5.0f, palette.accentLimit, allume ? 1.0f : 0.0f);

    // From x = 31 to 8 px before the key's right edge: a width of 200 gives W2 = 198, an edge at
    // 199 and 160 px of caption. The bar uses the same width.
    const float largeurLegende = juce::jmax (juce::jmax (W2 + 1.0f - 31.0f, 0.0f) - 8.0f, 0.0f);
    g.setColour (palette.encre);
    g.setFont (policeEtiquette (hauteurLegendeAuto (texteBouton)));
    // One line only: text that is too wide is squeezed to 80% at most, then cut short.
    g.drawFittedText (texteBouton, { 31, arrondi (y0), arrondi (largeurLegende), arrondi (ecoute ? juce::jmax (H2 - 7.0f, 0.0f) : H2) },
                      juce::Justification::centred, 1, 0.8f);

    if (ecoute)
    {
        const juce::Rectangle<float> piste { 31.0f, y0 + H2 - 10.0f, largeurLegende, 4.0f };
        g.setColour (palette.ecran.withAlpha (static_cast<juce::uint8> (191)));
        g.fillRoundedRectangle (piste, 2.0f);
        g.setColour (palette.accentLimit);
        // The clamp keeps the fill within its track even if the progress strays outside 0 to 1.
        g.fillRoundedRectangle (piste.withWidth (largeurLegende * juce::jlimit (0.0f, 1.0f, progressionAffichee)), 2.0f);
    }
}
