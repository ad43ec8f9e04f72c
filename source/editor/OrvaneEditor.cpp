/*
 * Builds the plug-in's window, lays it out, and keeps its meters and theme up to date. A 33 ms
 * timer drives the refresh: it polls the dark-mode setting, refreshes the Auto key and its
 * message, then moves the engine's measurements into the four gauges and asks for repaints.
 * Drawing only reads what those steps left behind. paletteCourante is shared with the drawing code
 * of the knobs and panels, so a theme change sets the pointer first and repaints afterwards.
 */
#include "editor/OrvaneEditor.h"

#include "autoreglage/Auto.h"
#include "editor/BoutonAuto.h"
#include "editor/BoutonDelta.h"
#include "editor/BoutonRotatif.h"
#include "editor/Legendes.h"
#include "editor/Logo.h"
#include "editor/Palette.h"
#include "editor/Textes.h"
#include "engine/Decibels.h"
#include "parametres/Parametres.h"

namespace
{
// Ticks between two polls of the dark-mode setting: about a second at 33 ms.
constexpr int ticksParSondage = 30;

// The longest gap the meters fall over in one update, so a stalled host or a hidden window
// does not empty them at once.
constexpr double pasMaxSecondes = 0.2;

// Tooltips, in the order of the controls.
constexpr const char* bulleEntree =
    "Input : pousse le son dans Orvane. Plus tu pousses, plus il est fort, et plus le clipper et le limiteur travaillent.";
// Literals are split after \xa9 and \x92 because the next characters, c and 1, are hex digits that
// the escape would otherwise take in.
constexpr const char* bullePlafond =
    "Ceiling : le plafond, en true peak. Rien ne sort au-dessus, m\xc3\xaame entre les \xc3\xa9"
    "chantillons (les pics "
    "fant\xc3\xb4mes). \xe2\x88\x92"
    "1 dBTP : ce que demandent Spotify, Apple Music et YouTube.";
constexpr const char* bulleCaractere =
    "Clip / Limit : qui tient les cr\xc3\xaates. Vers CLIP, le clipper les coupe net (du punch, un peu de grain quand on pousse "
    "fort) ; vers LIMIT, le limiteur baisse le gain en douceur (transparent). Au milieu : le clipper prend les plus grosses "
    "cr\xc3\xaates, le limiteur le reste.";
constexpr const char* bulleDouceur =
    "Soft : la forme de la coupe du clipper. 0 % = coupe nette ; 100 % = genou arrondi (plus doux, moins de grain).";
constexpr const char* bulleDelta =
    "Delta : tu n'entends QUE ce que Orvane retire. Pratique pour r\xc3\xa9gler \xc3\xa0 l'oreille : tant que ce qui sort ici "
    "ressemble \xc3\xa0 du souffle ou \xc3\xa0 des claquements discrets, ton son n'est pas ab\xc3\xaem\xc3\xa9.";
constexpr const char* bulleAuto =
    "Auto : lance la lecture et clique. Il \xc3\xa9"
    "coute ta piste 6 secondes, puis r\xc3\xa8gle les boutons d'apr\xc3\xa8s le "
    "son. Clique encore pour revenir aux r\xc3\xa9glages d'avant.";
}

OrvaneEditor::OrvaneEditor (Instance i) : OrvaneEditor (i, Environnement {}) {}

// The order matters: palette first, then the controls, then the size, then the tooltip look and
// theme, and last the gauges and the timer that updates them.
OrvaneEditor::OrvaneEditor (Instance i, Environnement env)
    : juce::AudioProcessorEditor (i.processeur),
      instance (i),
      environnement (std::move (env)),
      suivi ([this] (bool sombre) { appliquerTheme (sombre); }, environnement.lireModeSombre)
{
    paletteCourante = suivi.sombre ? &paletteSombre : &paletteClaire;

    auto& parametres = instance.parametres;
    // The mark values are in the parameter's own units. addAndMakeVisible takes no ownership of a
    // component passed by reference, so the returned pointer must be kept in a member.
    const auto creerBouton = [this, &parametres] (const char* id, const char* titre, Bouton::Graduations graduations,
                                                  std::function<juce::String (double)> format, const char* bulle) {
        auto bouton = std::make_unique<Bouton> (parametres, id, titre, std::move (graduations), std::move (format));
        bouton->setTooltip (texteUtf8 (bulle));
        bouton->setComponentID (id);
        addAndMakeVisible (*bouton);
        return bouton;
    };
    boutonEntree = creerBouton (ids::entree, "INPUT", { { 0, "0" }, { 6, "6" }, { 12, "12" }, { 18, "18" }, { 24, "24" } },
                                texteEntree, bulleEntree);
    boutonPlafond = creerBouton (ids::plafond, "CEILING", { { -6, "-6" }, { -4, "-4" }, { -2, "-2" }, { -1, "-1" }, { 0, "0" } },
                                 textePlafond, bullePlafond);
    boutonCaractere = creerBouton (ids::caractere, "CLIP / LIMIT", { { 0, "CLIP" }, { 50, "50" }, { 100, "LIMIT" } },
                                   texteCaractere, bulleCaractere);
    boutonDouceur = creerBouton (ids::douceur, "SOFT", { { 0, "0" }, { 50, "50" }, { 100, "100" } }, texteDouceur, bulleDouceur);

    boutonDelta = std::make_unique<BoutonDelta> (*parametres.getParameter (ids::delta));
    boutonDelta->setTooltip (texteUtf8 (bulleDelta));
    boutonDelta->setComponentID (ids::delta);
    addAndMakeVisible (*boutonDelta);

    boutonAuto = std::make_unique<BoutonAuto> (instance.controleurAuto, parametres);
    boutonAuto->setTooltip (texteUtf8 (bulleAuto));
    boutonAuto->setComponentID ("auto");
    boutonAuto->rafraichir();
    addAndMakeVisible (*boutonAuto);

    messageAuto = instance.controleurAuto.lireMessage();

    // Calls resized() at once, and resized() dereferences all the controls, so they must exist by
    // now.
    setSize (940, 520);
    bulles.setLookAndFeel (&apparenceBulles);
    appliquerTheme (suivi.sombre);

    // Fresh gauges: what the engine gathered while no editor read it may be minutes old.
    instance.mesures.oublierNiveaux();
    // Set just before the first update, so that its time step is close to zero.
    dernierInstant = environnement.horloge();
    mettreAJourMesures();
    startTimer (33);
}

OrvaneEditor::~OrvaneEditor()
{
    // No tick may run while the editor is being taken apart. The tooltip window also lets go of
    // apparenceBulles before either is destroyed.
    stopTimer();
    bulles.setLookAndFeel (nullptr);
}

void OrvaneEditor::resized()
{
    const int W = getWidth();
    zoneTete = { 16, 12, W - 32, 36 };
    zonePlaque = { 16, 56, W - 32, 368 };
    boutonAuto->setBounds (W - 212, 13, 196, 36);
    zoneEtat = { 22, 432, W - 44, 20 };
    zoneMessage = { 22, 449, W - 44, 16 };

    // The meter panel hugs the right rail; the knobs share what is left of the plate.
    const int P = W - 32 > 60 ? 16 + (W - 32) - 60 : 16;
    zoneMesures = { P - 206, 78, 220, zonePlaque.getHeight() - 40 };
    // At W = 940 the step is (780 − 206) / 4 = 143 in whole pixels. Each knob is 171 wide, so
    // neighbours overlap by 28; this works because a Bouton takes clicks only on its slider. The
    // last one ends at 475 + 171 = 646, before the meters at 658.
    const int s = ((W - 32 > 60 ? W - 160 : -68) - 206) / 4;
    Bouton* boutons[] = { boutonEntree.get(), boutonPlafond.get(), boutonCaractere.get(), boutonDouceur.get() };
    for (int i = 0; i < 4; ++i)
        boutons[i]->setBounds (46 + i * s, 96, s + 28, 166);

    boutonDelta->setBounds (68, 292, 104, 96);
    // Ends 24 px left of the meter panel whatever the width, since 192 − 216 = −24.
    zoneFantomes = { 192, 304, zoneMesures.getX() - 216, 74 };
}

juce::String OrvaneEditor::texteLigneEtat() const
{
    // Uses the held reductions, which stay readable while the bars move. The relaxed loads give
    // each number on its own, with no ordering between them, which is enough for a display.
    return texteEtat (jaugeClip.maintien, jaugeLimit.maintien, instance.nbEtages.load (std::memory_order_relaxed),
                      instance.latence.load (std::memory_order_relaxed), instance.processeur.getSampleRate(),
                      boutonDelta->actif);
}

void OrvaneEditor::paint (juce::Graphics& g)
{
    const auto& palette = *paletteCourante;
    g.fillAll (palette.fond);

    dessinerLogo (g, static_cast<float> (zoneTete.getX()), static_cast<float> (zoneTete.getY() + zoneTete.getHeight() / 2), 15.0f,
                  palette.logoTexte, 1.0f, palette.logoMarqueA, palette.logoMarqueB);

    g.setColour (palette.texteDiscret);
    g.setFont (juce::Font (12.0f));
    g.drawText ("le clipper / limiteur true peak",
                juce::Rectangle<int> (zoneTete.getX() + 114, zoneTete.getY(), juce::jmax (zoneTete.getWidth() - 114, 0),
                                      zoneTete.getHeight()),
                juce::Justification::centredLeft, false);

    dessinerPlaque (g);

    g.setColour (palette.texteDiscret);
    g.setFont (juce::Font (11.0f));
    // One line only: a text too long for the zone is squeezed to 85 % of its width at the least,
    // then shortened.
    g.drawFittedText (texteLigneEtat(), zoneEtat, juce::Justification::centredLeft, 1, 0.85f);

    if (messageAuto.isNotEmpty())
    {
        g.setColour (palette.texte);
        g.setFont (juce::Font (11.5f, juce::Font::bold));
        g.drawFittedText (messageAuto, zoneMessage, juce::Justification::centredLeft, 1, 0.8f);
    }
}

void OrvaneEditor::timerCallback()
{
    if (++compteurTimer >= ticksParSondage)
    {
        compteurTimer = 0;
        suivi.verifier();
    }

    boutonAuto->rafraichir();

    auto message = instance.controleurAuto.lireMessage();
    // The message is compared on each tick so that its line is repainted only when the text has
    // changed.
    if (message != messageAuto)
    {
        messageAuto = std::move (message);
        repaint (zoneMessage);
    }

    mettreAJourMesures();
}

void OrvaneEditor::mettreAJourMesures()
{
    const double maintenant = environnement.horloge();
    // Milliseconds become seconds, and a clock that steps back counts as 0. After a 5 s gap the
    // step is still 0.2 s, so a level bar drops 4 dB at most and a reduction bar 3 dB.
    const auto dt = static_cast<float> (juce::jlimit (0.0, pasMaxSecondes, (maintenant - dernierInstant) / 1000.0));
    dernierInstant = maintenant;

    auto& mesures = instance.mesures;
    // The two peaks are converted by niveauDb first, while the reductions are passed on as they
    // are, already in dB.
    avancerNiveau (jaugeEntree, niveauDb (Mesures::prendre (mesures.creteEntree)), dt);
    avancerNiveau (jaugeSortie, niveauDb (Mesures::prendre (mesures.creteSortie)), dt);
    avancerReduction (jaugeClip, Mesures::prendre (mesures.clipDb), dt);
    avancerReduction (jaugeLimit, Mesures::prendre (mesures.limitDb), dt);

    // The panels are repainted with a margin, for the rims drawn just outside them.
    repaint (zoneMesures.expanded (4));
    repaint (zoneFantomes.expanded (4));
    repaint (zoneEtat);
}

// Tests where the button is released, not where it was pressed. Clicks beside a knob also arrive
// here, since the knobs let them through.
void OrvaneEditor::mouseUp (const juce::MouseEvent& e)
{
    if (! zoneFantomes.contains (e.getPosition()))
        return;
    instance.mesures.remettreCompteursAZero();
    repaint (zoneFantomes);
}

// Runs at construction and whenever the followed setting changes. The light branch overrides just
// the three tooltip colours, whereas the dark one resets the whole scheme.
void OrvaneEditor::appliquerTheme (bool sombre)
{
    paletteCourante = sombre ? &paletteSombre : &paletteClaire;
    if (sombre)
    {
        // Setting the whole scheme also brings back its tooltip colours after a light spell.
        apparenceBulles.setColourScheme (juce::LookAndFeel_V4::getDarkColourScheme());
    }
    else
    {
        apparenceBulles.setColour (juce::TooltipWindow::backgroundColourId, paletteClaire.fondBulle);
        apparenceBulles.setColour (juce::TooltipWindow::textColourId, paletteCourante->texte);
        apparenceBulles.setColour (juce::TooltipWindow::outlineColourId, paletteCourante->contour);
    }
    // Changing colours in a look-and-feel does not notify the components that use it, so the
    // tooltip window is told here. The repaint then covers the editor and the controls inside it.
    bulles.sendLookAndFeelChange();
    repaint();
}
