#include "editor/Logo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Nine bars with rounded bottoms under a ceiling bar: the middle five cut flat by the ceiling,
// the outer ones still rounded, lower and lower.
constexpr const char* donneesCheminIcone =
    "M6.5 10 L93.5 10 A2 2 0 0 1 93.5 14 L6.5 14 A2 2 0 0 1 6.5 10 Z"
    "M4.5 67.5 A3.5 3.5 0 0 1 11.5 67.5 L11.5 86.5 A3.5 3.5 0 0 1 4.5 86.5 Z"
    "M15 43.5 A3.5 3.5 0 0 1 22 43.5 L22 86.5 A3.5 3.5 0 0 1 15 86.5 Z"
    "M25.5 20 L32.5 20 L32.5 86.5 A3.5 3.5 0 0 1 25.5 86.5 Z"
    "M36 20 L43 20 L43 86.5 A3.5 3.5 0 0 1 36 86.5 Z"
    "M46.5 20 L53.5 20 L53.5 86.5 A3.5 3.5 0 0 1 46.5 86.5 Z"
    "M57 20 L64 20 L64 86.5 A3.5 3.5 0 0 1 57 86.5 Z"
    "M67.5 20 L74.5 20 L74.5 86.5 A3.5 3.5 0 0 1 67.5 86.5 Z"
    "M78 43.5 A3.5 3.5 0 0 1 85 43.5 L85 86.5 A3.5 3.5 0 0 1 78 86.5 Z"
    "M88.5 67.5 A3.5 3.5 0 0 1 95.5 67.5 L95.5 86.5 A3.5 3.5 0 0 1 88.5 86.5 Z";

// The design units the icon and the word-mark are laid out with.
constexpr float iconeGauche = 4.5f, iconeCentre = 50.0f, iconeLargeur = 91.0f;
constexpr float nomGauche = 39.0f, nomHaut = -816.0f, nomBas = 165.0f, nomLargeur = 3382.0f;

juce::Path lireChemin (const char* donnees) { return juce::Drawable::parseSVGPath (donnees); }

// Nothing to paint when the clip is empty or the path holds no outline.
void remplir (juce::Graphics& g, const juce::Path& chemin)
{
    if (! g.isClipEmpty() && ! chemin.isEmpty())
        g.fillPath (chemin);
}
}

const juce::Path& cheminIcone()
{
    static const juce::Path chemin = lireChemin (donneesCheminIcone);
    return chemin;
}

const juce::Path& cheminNom()
{
    static const juce::Path chemin = lireChemin (donneesCheminNom);
    return chemin;
}

juce::Rectangle<float> dessinerLogo (juce::Graphics& g, float ax, float ay, float s, juce::Colour couleurTexte, float opacite,
                                     juce::Colour couleurA, juce::Colour couleurB)
{
    const float e = s * 1.5f / 80.0f; // pixels per icon design unit
    auto icone = cheminIcone();
    icone.applyTransform (juce::AffineTransform::scale (e).translated (ax - iconeGauche * e, ay - iconeCentre * e));
    const auto b = icone.getBounds();
    g.setGradientFill (juce::ColourGradient (couleurA, b.getBottomLeft(), couleurB, b.getTopRight(), false));
    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacite)); // the framework takes 0 to 1 only
    remplir (g, icone);

    const float h = s / 750.0f; // pixels per word-mark font unit
    const float mx = ax + iconeLargeur * e + 0.35f * s - nomGauche * h;
    const float my = ay + 0.5f * s;
    auto nom = cheminNom();
    nom.applyTransform (juce::AffineTransform::scale (h).translated (mx, my));
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt (couleurTexte.getAlpha() * opacite));
    g.setColour (couleurTexte.withAlpha (static_cast<juce::uint8> (alpha)));
    remplir (g, nom);

    const float haut = juce::jmin (my + nomHaut * h, ay - 0.75f * s);
    const float bas = juce::jmax (my + nomBas * h, ay + 0.75f * s);
    return { ax, haut, 0.35f * s + iconeLargeur * e + nomLargeur * h, bas - haut };
}
