/*
 * Paints the editor's two readout panels: the four meters with their scales, and the ghost-peak
 * count with its overshoot line. Both draw from state they do not own: the meters from the
 * editor's gauge fields and the ceiling parameter, the counts straight from the engine's counters.
 * Nothing is stored here, so a repaint shows what those hold at that moment. One Geometrie, built
 * from the panel's zone, turns decibels into heights for the scale marks, the bars and the ceiling
 * line alike, which keeps them aligned.
 */
#include "editor/OrvaneEditor.h"

#include "editor/Ecran.h"
#include "editor/Legendes.h"
#include "editor/Palette.h"
#include "editor/Textes.h"
#include "parametres/Parametres.h"

namespace
{
constexpr float largeurColonne = 26.0f;

// The meter panel's layout, derived from its zone.
struct Geometrie
{
    // The bars start 20 px under the top of the interior, below the held values, and end 32 px
    // above its bottom, exactly where the two caption rows (down to 22 + 10 px under the bars)
    // finish. Changing a row means changing the 16, 4, 28 and 8 here as well.
    explicit Geometrie (juce::Rectangle<float> z)
        : interieur (z.getX() + 10.0f, z.getY() + 8.0f, juce::jmax (z.getWidth() - 20.0f, 0.0f), juce::jmax (z.getHeight() - 16.0f, 0.0f)),
          barres (interieur.getX(), interieur.getY() + 16.0f + 4.0f, interieur.getWidth(), interieur.getHeight() - 16.0f - 28.0f - 8.0f),
          xEntree (interieur.getX() + 24.0f),
          xSortie (xEntree + largeurColonne + 8.0f),
          xClip (xSortie + largeurColonne + largeurColonne),
          xLimit (xClip + largeurColonne + 8.0f)
    {
    }

    // Levels from −30 dBFS at the bottom to +6 at the top; reductions from 0 dB at the top down to 12.
    float yNiveau (float v) const { return barres.getBottom() - barres.getHeight() * (juce::jlimit (-30.0f, 6.0f, v) + 30.0f) / 36.0f; }
    // 3 dB reaches a quarter of the way down; 20 dB is clamped to 12 and fills the column.
    float yReduction (float v) const { return barres.getY() + barres.getHeight() * juce::jlimit (0.0f, 12.0f, v) / 12.0f; }

    // Members are initialised in declaration order and each is computed from earlier ones, so
    // interieur must stay before barres, and the four x positions in this sequence.
    juce::Rectangle<float> interieur, barres;
    float xEntree, xSortie, xClip, xLimit;
};

// A level grows up from the bottom and is compared with the ceiling; a reduction hangs from the
// top and ignores it.
enum class Genre
{
    niveau,
    reduction
};

// The bar follows jauge.niveau while the figure above it shows jauge.maintien, so the two can
// differ.
void dessinerJauge (juce::Graphics& g, const Geometrie& geo, float x, const EtatJauge& jauge, Genre genre, juce::Colour couleur,
                    const char* legende, float plafond)
{
    const auto& palette = *paletteCourante;
    const auto& b = geo.barres;
    g.setColour (blanc (13));
    g.fillRoundedRectangle (x, b.getY(), largeurColonne, b.getHeight(), 3.0f);

    const float haut = genre == Genre::niveau ? geo.yNiveau (jauge.niveau) : b.getY();
    const float hauteur = genre == Genre::niveau ? b.getBottom() - haut : geo.yReduction (jauge.niveau) - b.getY();
    // Under half a pixel no bar is drawn, as for a level at or below −30 dBFS; the figure and
    // caption still are.
    if (hauteur > 0.5f)
    {
        // Brightest where the signal is: the top of a level, the 0 dB end of a reduction.
        g.setGradientFill (juce::ColourGradient (couleur.withAlpha (static_cast<juce::uint8> (255)), x, haut,
                                                 couleur.withAlpha (static_cast<juce::uint8> (140)), x, haut + hauteur, false));
        g.fillRoundedRectangle (x, haut, largeurColonne, hauteur, 3.0f);
        // Repaints the part above the ceiling over the bar: with bars 360 px high, a ceiling of −1
        // and a level of +2 give a 30 px cap.
        if (genre == Genre::niveau && jauge.niveau > plafond)
        {
            g.setColour (palette.accentClip.withAlpha (static_cast<juce::uint8> (230)));
            g.fillRoundedRectangle (x, geo.yNiveau (jauge.niveau), largeurColonne, geo.yNiveau (plafond) - geo.yNiveau (jauge.niveau), 3.0f);
        }
    }

    // The 0.01 dB margin keeps a peak held right at the ceiling in the normal colour: for a
    // ceiling of −1, −0.995 stays normal and −0.98 changes.
    if (genre == Genre::niveau)
        g.setColour (jauge.maintien > plafond + 0.01f ? palette.accentClip : palette.barreNiveau);
    else
        g.setColour (couleur);
    g.setFont (policeChiffres (10.0f, juce::Font::bold));
    g.drawText (genre == Genre::niveau ? texteNiveau (jauge.maintien) : texteReduction (jauge.maintien),
                juce::Rectangle<float> (x - 8.0f, geo.interieur.getY(), largeurColonne + 16.0f, 16.0f), juce::Justification::centred, true);

    g.setColour (blanc (191));
    g.setFont (policeEtiquette (9.0f));
    g.drawText (legende, juce::Rectangle<float> (x - 10.0f, b.getBottom() + 6.0f, largeurColonne + 20.0f, 14.0f),
                juce::Justification::centred, true);
}
}

float OrvaneEditor::plafondActuel() const
{
    // Relaxed is enough, since no other data is read on the strength of this value. It is in
    // decibels, like the gauges it is compared with.
    return instance.parametres.getRawParameterValue (ids::plafond)->load (std::memory_order_relaxed);
}

void OrvaneEditor::dessinerMesures (juce::Graphics& g, juce::Rectangle<float> zone)
{
    const auto& palette = *paletteCourante;
    dessinerEcran (g, zone);
    const Geometrie geo (zone);
    const auto& b = geo.barres;
    // Read once, so that the gauges and the ceiling line agree within a frame even if the
    // parameter moves meanwhile.
    const float plafond = plafondActuel();

    g.setFont (policeChiffres (9.0f, juce::Font::plain));
    // These marks stay within yNiveau's range; one beyond it would be clamped onto the end mark.
    for (const int v : { 6, 0, -6, -12, -18, -24, -30 })
    {
        const float y = geo.yNiveau (static_cast<float> (v));
        g.setColour (blanc (20));
        g.drawHorizontalLine (static_cast<int> (y), geo.xEntree - 2.0f, geo.xSortie + largeurColonne + 2.0f);
        g.setColour (blanc (115));
        g.drawText (v > 0 ? "+" + juce::String (v) : juce::String (v), juce::Rectangle<float> (geo.interieur.getX(), y - 6.0f, 21.0f, 12.0f),
                    juce::Justification::centredRight, true);
    }
    for (const int v : { 0, 3, 6, 9, 12 })
    {
        const float y = geo.yReduction (static_cast<float> (v));
        g.setColour (blanc (20));
        g.drawHorizontalLine (static_cast<int> (y), geo.xClip - 2.0f, geo.xLimit + largeurColonne + 2.0f);
        g.setColour (blanc (115));
        g.drawText (texteNombre (-v, 0),
                    juce::Rectangle<float> (geo.xLimit + largeurColonne + 4.0f, y - 6.0f, 22.0f, 12.0f), juce::Justification::centredLeft,
                    true);
    }

    dessinerJauge (g, geo, geo.xEntree, jaugeEntree, Genre::niveau, palette.barreNiveau, "IN", plafond);
    dessinerJauge (g, geo, geo.xSortie, jaugeSortie, Genre::niveau, palette.barreNiveau, "OUT", plafond);
    dessinerJauge (g, geo, geo.xClip, jaugeClip, Genre::reduction, palette.accentClip, "CLIP", plafond);
    dessinerJauge (g, geo, geo.xLimit, jaugeLimit, Genre::reduction, palette.accentLimit, "LIMIT", plafond);

    // Drawn after the gauges so that the bars cannot hide it.
    g.setColour (palette.alerte);
    g.drawLine (geo.xEntree - 4.0f, geo.yNiveau (plafond), geo.xSortie + largeurColonne + 4.0f, geo.yNiveau (plafond), 1.6f);

    g.setColour (blanc (89));
    g.setFont (policeEtiquette (8.0f));
    g.drawText ("TRUE PEAK", juce::Rectangle<float> (geo.xEntree - 6.0f, b.getBottom() + 22.0f, geo.xSortie + largeurColonne - geo.xEntree + 12.0f, 10.0f),
                juce::Justification::centred, true);
    g.drawText (texteUtf8 ("RETIR\xc3\x89"),
                juce::Rectangle<float> (geo.xClip - 6.0f, b.getBottom() + 22.0f, geo.xLimit + largeurColonne - geo.xClip + 12.0f, 10.0f),
                juce::Justification::centred, true);
}

void OrvaneEditor::dessinerFantomes (juce::Graphics& g, juce::Rectangle<float> f)
{
    const auto& palette = *paletteCourante;
    dessinerEcran (g, f);
    const float x0 = f.getX() + 14.0f, y0 = f.getY() + 8.0f;
    // Clamped at zero, so a very small panel gives empty text areas rather than negative sizes.
    const float w0 = juce::jmax (f.getWidth() - 28.0f, 0.0f), h0 = juce::jmax (f.getHeight() - 16.0f, 0.0f);

    const float t = juce::jmin (h0, 12.0f);
    g.setColour (blanc (140));
    g.setFont (policeEtiquette (9.0f));
    // A hexadecimal escape takes in every hex digit after it: M and S end these ones, but a letter
    // from A to F would need the string split.
    g.drawText (texteUtf8 ("PICS FANT\xc3\x94MES ATTRAP\xc3\x89S"), juce::Rectangle<float> (x0, y0, w0, t), juce::Justification::centredLeft, true);
    const float r = h0 - t, y1 = y0 + t;

    const auto& mesures = instance.mesures;
    // One load serves both the figure and its colour, so they cannot disagree.
    const int fantomes = mesures.picsFantomes.load();
    const auto police = policeChiffres (30.0f, juce::Font::bold);
    const juce::String nombre (fantomes);
    juce::GlyphArrangement mesure;
    mesure.addLineOfText (police, nombre, 0.0f, 0.0f);
    // The measured width plus a 14 px gap places the text beside the number, so it shifts right as
    // the count gains digits.
    const float k = mesure.getBoundingBox (0, -1, true).getWidth() + 14.0f;
    const float largeur = juce::jmin (w0, k);
    g.setColour (fantomes < 1 ? blanc (204) : palette.accentClip);
    g.setFont (police);
    g.drawText (nombre, juce::Rectangle<float> (x0, y1, largeur, r), juce::Justification::centredLeft, true);
    const float x1 = x0 + largeur, w1 = w0 - largeur;

    g.setColour (blanc (178));
    g.setFont (juce::Font (11.5f));
    // The two lines share the height left under the title, one aligned to the bottom of its half
    // and the other to the top, so they meet in the middle.
    g.drawText (texteDepassements (mesures.depassements.load()), juce::Rectangle<float> (x1, y1, w1, r * 0.5f),
                juce::Justification::bottomLeft, true);
    g.setColour (blanc (102));
    g.setFont (juce::Font (10.5f));
    g.drawText (texteUtf8 ("un clic : remise \xc3\xa0 z\xc3\xa9ro (\xc3\xa0 chaque lecture aussi)"),
                juce::Rectangle<float> (x1, y1 + r * 0.5f, w1, r - r * 0.5f), juce::Justification::topLeft, true);
}
