/*
 * Draws a measured file as a picture and writes it as a PNG: a title row, then screens stacked
 * down a faceplate. `dessinerRapport` checks the input, derives the duration, and hands each
 * drawing function a zone from `MiseEnPageImage`. A zone is the plotting area alone; the screen
 * around it, with its caption row, is found back from it by `ecranDe`. Curves arrive as one value
 * per column and go through `yEchelle`, as do the graduations and the reference lines, so that
 * they agree within a panel. With no output, only the input's peaks and loudness are drawn.
 */
#include "hote/rapport/ImageRapport.h"

#include "hote/fichiers/EcritureAtomique.h"

#include "editor/Ecran.h"
#include "editor/Grain.h"
#include "editor/Legendes.h"
#include "editor/Palette.h"
#include "editor/Textes.h"
#include "engine/Decibels.h"

#include <cmath>
#include <vector>

namespace hote
{
namespace
{
// The faceplate, its screens and their meters hold the same colours in both themes; the texts
// on the screens are the dark theme's.
const Palette& couleurs = paletteSombre;

constexpr float margeGauche = 84.0f, margeDroite = 36.0f, hautPanneaux = 100.0f, basPanneaux = 856.0f, ecartPanneaux = 18.0f;
constexpr float legendePanneau = 26.0f; // the caption row at the top of each screen

// A vertical scale: its bottom and top values and the step of its graduations.
struct Echelle
{
    double bas, haut, pas;
};
constexpr Echelle echelleNiveau { -36.0, 6.0, 6.0 }, echelleSonie { -45.0, 0.0, 5.0 };

// The reductions hang from 0 dB at the top, down to the first depth that holds the deepest.
Echelle echelleReduction (double deepest)
{
    // A deepest reduction of 4.2 dB fails the 3 dB scale and takes the 6 dB one, graduated every 2
    // dB. Past 12 dB the last scale serves whatever the depth, and `yEchelle` holds deeper values
    // at its bottom.
    for (const auto& e : { Echelle { -3.0, 0.0, 1.0 }, Echelle { -6.0, 0.0, 2.0 }, Echelle { -12.0, 0.0, 3.0 } })
        if (deepest <= -e.bas)
            return e;
    return { -24.0, 0.0, 6.0 };
}

float yEchelle (juce::Rectangle<float> zone, double v, const Echelle& e)
{
    // The test against `bas` comes first so that -inf, and NaN, for which the comparison is false,
    // land on the bottom. On the level scale, -15 dB gives t = 21 / 42, the middle of the zone.
    const double t = ((v >= e.bas ? juce::jmin (v, e.haut) : e.bas) - e.bas) / (e.haut - e.bas);
    return zone.getBottom() - (float) t * zone.getHeight();
}

juce::Rectangle<float> ecranDe (juce::Rectangle<float> zone)
{
    // The exact inverse of the inset in `MiseEnPageImage`: 10 at each side, the caption row above,
    // 8 below. Change one and the other must follow.
    return { zone.getX() - 10.0f, zone.getY() - legendePanneau, zone.getWidth() + 20.0f, zone.getHeight() + legendePanneau + 8.0f };
}

juce::String texteGraduation (double v) { return texteNombre (std::round (v), 0, true); }

juce::String texteTemps (double secondes)
{
    // Rounded to whole seconds before the split, so 59.6 s reads 1:00 and not 0:60.
    const auto s = std::lround (secondes);
    return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
}

// A figure with one decimal, signed (a range, which has no sign, without one), a dash where there is none.
juce::String texteFigure (double v, bool signe = true)
{
    return ! std::isfinite (v) ? texteUtf8 ("\xe2\x80\x94") : texteNombre (v, 1, signe);
}

// About ten time graduations, on round steps.
double pasTemps (double duree)
{
    // The first step that leaves ten intervals or fewer: 200 s is over 13 steps of 15 s but under
    // 7 of 30 s, so 30 s. Past five hours the step stays an hour.
    for (const double pas : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0 })
        if (duree / pas <= 10.0)
            return pas;
    return 3600.0;
}

/** Calls `marque (t, x)` at each time graduation t of a zone spanning `duree` seconds, x its
    abscissa. */
template <typename Marque>
void pourChaqueGraduation (juce::Rectangle<float> zone, double duree, Marque&& marque)
{
    // A zero duration would divide by zero in x below; such a picture has no time graduations.
    if (duree <= 0.0)
        return;
    const double pas = pasTemps (duree);
    for (double t = 0.0; t <= duree; t += pas)
        marque (t, zone.getX() + (float) (t / duree) * zone.getWidth());
}

struct Legende
{
    juce::String texte;
    juce::Colour couleur;
};

// A screen with its caption, its legends at the right of the caption row, its graduations on the
// faceplate at its left and the time graduations across it.
void dessinerPanneau (juce::Graphics& g, juce::Rectangle<float> zone, const juce::String& titre, const std::vector<Legende>& legendes,
                      const Echelle& e, double duree)
{
    const auto ecran = ecranDe (zone);
    dessinerEcran (g, ecran);
    g.setFont (policeEtiquette (11.0f));
    g.setColour (blanc (150));
    g.drawText (titre, ecran.withTrimmedLeft (12.0f).withTrimmedTop (7.0f).withHeight (14.0f), juce::Justification::centredLeft, true);
    // Legends are laid from the right edge leftwards, so the first of the list is the rightmost.
    // Their width is measured in the caption's font, which must still be the current one here.
    float droite = ecran.getRight() - 12.0f;
    for (const auto& l : legendes)
    {
        const float largeur = g.getCurrentFont().getStringWidthFloat (l.texte) + 4.0f;
        g.setColour (l.couleur);
        g.drawText (l.texte, juce::Rectangle<float> (droite - largeur, ecran.getY() + 7.0f, largeur, 14.0f), juce::Justification::centredRight, true);
        droite -= largeur + 24.0f;
    }

    g.setFont (policeChiffres (13.0f, juce::Font::plain));
    // The tolerance keeps the bottom graduation should repeated subtraction leave v a hair under
    // it.
    for (double v = e.haut; v >= e.bas - 1e-9; v -= e.pas)
    {
        const float y = yEchelle (zone, v, e);
        g.setColour (blanc (24));
        g.drawHorizontalLine (juce::roundToInt (y), zone.getX(), zone.getRight());
        g.setColour (couleurs.encre);
        g.drawText (texteGraduation (v), juce::Rectangle<float> (ecran.getX() - 70.0f, y - 8.0f, 62.0f, 16.0f),
                    juce::Justification::centredRight, false);
    }
    pourChaqueGraduation (zone, duree, [&] (double, float x) {
        g.setColour (blanc (24));
        g.drawVerticalLine (juce::roundToInt (x), zone.getY(), zone.getBottom());
    });
}

// One column's span across a zone.
float xColonne (juce::Rectangle<float> zone, size_t i, size_t n) { return zone.getX() + zone.getWidth() * (float) i / (float) n; }

// A series as steps across a zone, a column each.
juce::Path marches (juce::Rectangle<float> zone, const std::vector<float>& valeurs, const std::function<float (float)>& yDe)
{
    // Each value gives a horizontal run from its column's left edge to its right one; the next
    // column's first point, at the same abscissa, makes the riser. An empty series gives an empty
    // path.
    const size_t n = valeurs.size();
    juce::Path p;
    for (size_t i = 0; i < n; ++i)
    {
        const float y = yDe (valeurs[i]);
        if (i == 0)
            p.startNewSubPath (zone.getX(), y);
        p.lineTo (xColonne (zone, i, n), y);
        p.lineTo (xColonne (zone, i + 1, n), y);
    }
    return p;
}

// A series as steps, filled between the values and the line at `bord`.
void remplirMarches (juce::Graphics& g, juce::Rectangle<float> zone, const std::vector<float>& valeurs, float bord,
                     const std::function<float (float)>& yDe, juce::Colour couleur)
{
    if (valeurs.empty())
        return;
    auto p = marches (zone, valeurs, yDe);
    // Closing along `bord` makes the outline a surface: the zone's bottom for peaks, its top for
    // reductions, which hang.
    p.lineTo (zone.getRight(), bord);
    p.lineTo (zone.getX(), bord);
    p.closeSubPath();
    g.setColour (couleur);
    g.fillPath (p);
}

// A line across a zone at a row, two pixels thick on whole pixels, over everything under it.
void ligneRepere (juce::Graphics& g, juce::Rectangle<float> zone, float y, juce::Colour couleur)
{
    g.setColour (couleur);
    g.fillRect (juce::Rectangle<int> (juce::roundToInt (zone.getX()), juce::roundToInt (y) - 1, juce::roundToInt (zone.getWidth()), 2));
}

void dessinerEnveloppe (juce::Graphics& g, juce::Rectangle<float> zone, const juce::String& titre, const Releves& releves,
                        juce::Colour couleur, const DonneesImage& d, double duree)
{
    std::vector<Legende> legendes;
    if (d.plafond)
        legendes.push_back ({ "CEILING " + textePlafond (*d.plafond), couleurs.alerte });
    dessinerPanneau (g, zone, titre, legendes, echelleNiveau, duree);
    remplirMarches (
        g, zone, releves.enveloppe(), zone.getBottom(),
        [zone] (float crete) { return yNiveau (zone, niveauDb (crete)); }, couleur);
    if (d.plafond)
        ligneRepere (g, zone, yNiveau (zone, *d.plafond), couleurs.alerte);
}

void dessinerReductions (juce::Graphics& g, juce::Rectangle<float> zone, const CourbesMoteur* moteur, double duree)
{
    // Without engine curves this stays 0, which selects the 3 dB scale, and the panel is drawn
    // with its graduations but no curve.
    float deepest = 0.0f;
    if (moteur != nullptr)
        for (const auto* serie : { &moteur->clip(), &moteur->limit() })
            for (const float v : *serie)
                deepest = juce::jmax (deepest, v);
    const auto e = echelleReduction (deepest);
    dessinerPanneau (g, zone, juce::String ("REMOVED BY THE ENGINE (dB)"),
                     { { "LIMIT", couleurs.accentLimit }, { "CLIP", couleurs.accentClip } }, e, duree);
    if (moteur == nullptr)
        return;
    const auto yDe = [zone, e] (float reduction) { return yEchelle (zone, -reduction, e); };
    // The cast selects JUCE's 8-bit `withAlpha`, 210 out of 255; the float overload expects 0 to
    // 1. The clip surface goes first, the limit line over it.
    remplirMarches (g, zone, moteur->clip(), zone.getY(), yDe, couleurs.accentClip.withAlpha (static_cast<juce::uint8> (210)));

    g.setColour (couleurs.accentLimit);
    g.strokePath (marches (zone, moteur->limit(), yDe), juce::PathStrokeType (2.0f));
}

// The short-term curve through its readings; a stretch of columns longer than the readings'
// spacing with none (a column is narrower than 100 ms on a short file) is a gap in the line.
void tracerCourtTerme (juce::Graphics& g, juce::Rectangle<float> zone, const Releves& releves, juce::Colour couleur)
{
    const auto& valeurs = releves.courtTerme();
    const auto& c = releves.colonnes();
    // Columns between two readings, rounded up, plus one of slack for where each falls in its
    // column. With 1000 columns over 48000 samples and a reading every 4800, readings are 100
    // columns apart and the line breaks only past 101.
    const double ecartMax = std::ceil (c.nombre * (double) releves.getEchantillonsParLecture() / (double) c.longueur) + 1.0;
    juce::Path p;
    // Far enough back that the first reading starts the line instead of extending an empty path.
    double precedent = -1e9;
    for (size_t i = 0; i < valeurs.size(); ++i)
    {
        // -inf marks a column without a reading: skipping it with `precedent` unmoved lets the
        // next reading either join the last one or open a gap.
        if (std::isinf (valeurs[i]) && valeurs[i] < 0.0f)
            continue;
        const float x = zone.getX() + zone.getWidth() * ((float) i + 0.5f) / (float) valeurs.size();
        const float y = ySonie (zone, valeurs[i]);
        if ((double) i - precedent > ecartMax)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
        precedent = (double) i;
    }
    g.setColour (couleur);
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void dessinerSonie (juce::Graphics& g, juce::Rectangle<float> zone, const DonneesImage& d, double duree)
{
    std::vector<Legende> legendes;
    if (d.cible)
        legendes.push_back ({ "TARGET " + texteNombre (*d.cible, 1, true) + " LUFS", couleurs.accentLimit });
    if (d.sortie != nullptr)
        legendes.push_back ({ "OUTPUT", couleurs.barreNiveau });
    legendes.push_back ({ "INPUT", couleurs.logoMarqueB });
    dessinerPanneau (g, zone, juce::String ("SHORT-TERM LOUDNESS (LUFS)"), legendes, echelleSonie, duree);
    tracerCourtTerme (g, zone, *d.entree, couleurs.logoMarqueB);
    if (d.sortie != nullptr)
        tracerCourtTerme (g, zone, *d.sortie, couleurs.barreNiveau);
    if (d.cible)
        ligneRepere (g, zone, ySonie (zone, *d.cible), couleurs.accentLimit);

    g.setFont (policeChiffres (13.0f, juce::Font::plain));
    g.setColour (couleurs.encre);
    // Time figures are written under this panel alone, the lowest in both layouts; the shared
    // graduation helper keeps each figure under its vertical line.
    pourChaqueGraduation (zone, duree, [&] (double t, float x) {
        g.drawText (texteTemps (t), juce::Rectangle<float> (x - 40.0f, ecranDe (zone).getBottom() + 6.0f, 80.0f, 18.0f),
                    juce::Justification::centred, false);
    });
}

void dessinerTitre (juce::Graphics& g, const DonneesImage& d, double duree)
{
    const auto chiffres = chiffresTitre (d, duree);
    const float largeur = (float) largeurImage - margeGauche - margeDroite;
    g.setColour (couleurs.encre);
    g.setFont (juce::Font (26.0f, juce::Font::bold));
    g.drawText (d.nom, juce::Rectangle<float> (margeGauche - 10.0f, 18.0f, largeur - 160.0f, 32.0f), juce::Justification::centredLeft, true);
    g.setFont (policeEtiquette (16.0f));
    g.drawText ("ORVANE", juce::Rectangle<float> (margeGauche, 20.0f, largeur, 28.0f), juce::Justification::centredRight, false);
    g.setColour (couleurs.encreDiscrete);
    g.setFont (policeChiffres (15.0f, juce::Font::plain));
    g.drawText (chiffres, juce::Rectangle<float> (margeGauche - 10.0f, 52.0f, largeur, 22.0f), juce::Justification::centredLeft, true);
}
}

MiseEnPageImage::MiseEnPageImage (bool avecSortie)
{
    std::vector<std::pair<juce::Rectangle<float>*, float>> panneaux;
    // The weights share what height the gaps leave. With an output, 756 - 54 = 702 over 12.4 gives
    // screens of 170, 170, 136 and 226; without one, 738 over 9 gives 328 and 410, and the zones
    // not listed are left as constructed.
    if (avecSortie)
        panneaux = { { &enveloppeEntree, 3.0f }, { &enveloppeSortie, 3.0f }, { &reductions, 2.4f }, { &sonie, 4.0f } };
    else
        panneaux = { { &enveloppeEntree, 4.0f }, { &sonie, 5.0f } };
    float poids = 0.0f;
    for (const auto& p : panneaux)
        poids += p.second;
    const float hauteur = basPanneaux - hautPanneaux - ecartPanneaux * (float) (panneaux.size() - 1);
    float y = hautPanneaux;
    for (const auto& [zone, part] : panneaux)
    {
        const float h = std::round (hauteur * part / poids);
        const juce::Rectangle<float> ecran (margeGauche, y, (float) largeurImage - margeGauche - margeDroite, h);
        *zone = { ecran.getX() + 10.0f, ecran.getY() + legendePanneau, ecran.getWidth() - 20.0f, ecran.getHeight() - legendePanneau - 8.0f };
        y += h + ecartPanneaux;
    }
}

juce::String chiffresTitre (const DonneesImage& d, double duree)
{
    const auto fleche = texteUtf8 (" \xe2\x86\x92 "), point = texteUtf8 ("   \xc2\xb7   ");
    const auto& e = d.chiffresEntree;
    const auto& s = d.chiffresSortie;
    // A figure of the input, and of the output beside it where there is one.
    const auto figure = [&] (double ResultatsReleves::*champ, bool signe) {
        // `champ` picks the same field in both sets of figures. The output's set is read only when
        // `sortie` is there; `texteFigure` writes a dash for a figure that is not finite.
        return texteFigure (e.*champ, signe) + (d.sortie != nullptr ? fleche + texteFigure (s.*champ, signe) : juce::String());
    };
    juce::String chiffres;
    chiffres << "Integrated loudness " << figure (&ResultatsReleves::integree, true) << " LUFS"
             << point << "true peak " << figure (&ResultatsReleves::creteVraie, true) << " dBTP"
             << point << "range " << figure (&ResultatsReleves::plage, false) << " LU"
             << point << "duration " << texteTemps (duree);
    return chiffres;
}

int colonnesImage()
{
    // The two layouts differ in heights only, so this width holds with or without an output: one
    // column per pixel of the zone.
    return (int) MiseEnPageImage (true).enveloppeEntree.getWidth();
}

float yNiveau (juce::Rectangle<float> zone, double dbfs) { return yEchelle (zone, dbfs, echelleNiveau); }

float ySonie (juce::Rectangle<float> zone, double lufs) { return yEchelle (zone, lufs, echelleSonie); }

juce::Result dessinerRapport (const DonneesImage& d, const juce::File& png, Transaction* transaction)
{
    if (d.entree == nullptr)
        return juce::Result::fail ("the picture needs the input's measurements");
    const auto& colonnes = d.entree->colonnes();
    // A rate of 0 gives a zero duration instead of a division by zero; the time graduations are
    // then left out.
    const double duree = d.entree->taux() > 0.0 ? (double) colonnes.longueur / d.entree->taux() : 0.0;

    juce::Image image (juce::Image::RGB, largeurImage, hauteurImage, true, juce::SoftwareImageType());
    {
        // The graphics context is closed at the end of this block, before `ecrirePng` takes the
        // image, so that drawing is complete by then.
        juce::Graphics g (image);
        const auto page = image.getBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (couleurs.plaqueHaut, 0.0f, 0.0f, couleurs.plaqueBas, 0.0f, page.getBottom(), false));
        g.fillRect (page);
        dessinerGrain (g, page);
        dessinerTitre (g, d, duree);

        const MiseEnPageImage mise (d.sortie != nullptr);
        dessinerEnveloppe (g, mise.enveloppeEntree, texteUtf8 ("INPUT \xc2\xb7 PEAK (dBFS)"), *d.entree,
                           couleurs.logoMarqueB, d, duree);
        if (d.sortie != nullptr)
        {
            dessinerEnveloppe (g, mise.enveloppeSortie, texteUtf8 ("OUTPUT \xc2\xb7 PEAK (dBFS)"), *d.sortie, couleurs.barreNiveau, d,
                               duree);
            dessinerReductions (g, mise.reductions, d.moteur, duree);
        }
        dessinerSonie (g, mise.sonie, d, duree);
    }
    return ecrirePng (image, png, transaction);
}
}
