/*
 * Draws the Auto key from a stored copy of the controller's caption, state and progress.
 * rafraichir takes that copy and has to be called regularly for the display to follow the
 * controller; paint reads only the copy and the hover and press flags. The mouse handlers set
 * those flags, and a release can pass a click on to the controller.
 */
#include "editor/BoutonAuto.h"

#include "autoreglage/Auto.h"
#include "editor/Legendes.h"
#include "editor/Palette.h"
#include "editor/Textes.h"
#include "editor/Touche.h"
#include "editor/Voyant.h"

#include <cmath>

namespace
{
int arrondi (float x) { return static_cast<int> (std::nearbyint (x)); } // halves to even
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
    // Outside listening the progress is 0, so a new run does not start from the old bar.
    const float progression = etat == Etat::Ecoute ? progressionAuto (controleur.lirePosition(), controleur.lireCapacite()) : 0.0f;

    // Progress is compared with the last value shown, so steps under 0.003 add up until they
    // trigger a repaint: about half a pixel on a 160 px bar.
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
    rafraichir();
    // rafraichir repaints only on a change; this call brings the key back up after a release that
    // alters nothing.
    repaint();
}

void OrvaneEditor::BoutonAuto::paint (juce::Graphics& g)
{
    using Etat = mirelda::autoreglage::Auto::Etat;
    const auto& palette = *paletteCourante;
    const float W2 = static_cast<float> (juce::jmax (getWidth() - 2, 0));
    const float H2 = static_cast<float> (juce::jmax (juce::jmax (getHeight() - 2, 0) - 3, 0));
    // A pressed key sits 1.5 px lower; lamp, caption and bar are all placed from y0, so they move
    // with it.
    const float y0 = 1.0f + (enfonce ? 1.5f : 0.0f);
    const bool ecoute = etatAffiche == Etat::Ecoute;
    const bool allume = ecoute || etatAffiche == Etat::Calcul || etatAffiche == Etat::Applique;

    dessinerTouche (g, { 1.0f, y0, W2, H2 }, y0, y0 + H2, palette.ombre, enfonce ? 1.0f : 3.0f,
                    survole ? juce::Colours::white : juce::Colour (0xfff8fafc));
    dessinerVoyant (g, { 18.0f, y0 + H2 / 2.0f - (ecoute ? 2.0f : 0.0f) }, 5.0f, palette.accentLimit, allume ? 1.0f : 0.0f);

    // For a 200 px component: 198 + 1 − 31 − 8 = 160 px, ending 8 px before the key's right edge.
    const float largeurLegende = juce::jmax (juce::jmax (W2 + 1.0f - 31.0f, 0.0f) - 8.0f, 0.0f);
    g.setColour (palette.encre);
    g.setFont (policeEtiquette (hauteurLegendeAuto (texteBouton)));
    g.drawFittedText (texteBouton, { 31, arrondi (y0), arrondi (largeurLegende), arrondi (ecoute ? juce::jmax (H2 - 7.0f, 0.0f) : H2) },
                      juce::Justification::centred, 1, 0.8f);

    if (ecoute)
    {
        const juce::Rectangle<float> piste { 31.0f, y0 + H2 - 10.0f, largeurLegende, 4.0f };
        g.setColour (palette.ecran.withAlpha (static_cast<juce::uint8> (191)));
        g.fillRoundedRectangle (piste, 2.0f);
        g.setColour (palette.accentLimit);
        // The clamp keeps the fill inside its track; a progress of 0.25 fills 40 px of 160.
        g.fillRoundedRectangle (piste.withWidth (largeurLegende * juce::jlimit (0.0f, 1.0f, progressionAffichee)), 2.0f);
    }
}
