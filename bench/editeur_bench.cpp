// Cost of the editor's paints with JUCE's software renderer (what a Linux host without GPU
// compositing uses), on the message thread: one 33 ms tick, a whole paint, and what a knob and
// the plate's grain weigh in the whole paint.
#include "editor/Grain.h"
#include "editor/OrvaneEditor.h"
#include "engine/BlocHote.h"
#include "parametres/Parametres.h"
#include "processor/OrvaneProcessor.h"
#include "signaux/Signaux.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double taux = 48000.0;
constexpr int tailleBloc = tailleBlocHote;

/** A live instance that has played a second of a loud program (12 dB into the ceiling), with its
    editor on a clock that stands still: the meters hold what the program left, so every tick
    paints the same lit bars. */
struct Banc
{
    Banc()
    {
        processeur.prepareToPlay (taux, tailleBloc);
        ecrireParametre (*processeur.parametres.getParameter (ids::entree), 12.0f);
        const auto source = signaux::programmeCourt (taux, 1.0f);
        juce::AudioBuffer<float> bloc (2, tailleBloc);
        juce::MidiBuffer midi;
        for (size_t debut = 0; debut + tailleBloc <= source[0].size(); debut += tailleBloc)
        {
            for (int c = 0; c < 2; ++c)
                bloc.copyFrom (c, 0, source[(size_t) c].data() + debut, tailleBloc);
            processeur.processBlock (bloc, midi);
        }
        editeur = std::make_unique<OrvaneEditor> (
            OrvaneEditor::Instance { processeur, processeur.parametres, processeur.moteur.mesures, processeur.moteur.latence,
                                     processeur.moteur.nbEtages, processeur.controleurAuto },
            OrvaneEditor::Environnement { [] { return 0.0; }, [] { return true; } });
        editeur->timerCallback();
    }

    /** Paints the editor into the image, within `zones` only, as a window repaints what was invalidated. */
    void peindre (const juce::RectangleList<int>& zones)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (zones);
        editeur->paintEntireComponent (g, true);
    }

    OrvaneProcessor processeur;
    std::unique_ptr<OrvaneEditor> editeur;
    juce::Image image { juce::Image::ARGB, 940, 520, true, juce::SoftwareImageType() };
};

// One tick: the gauges' update, then the repaint of what it invalidates (the two panels with
// their rims, and the status line).
void EditeurTick (benchmark::State& etat)
{
    Banc banc;
    auto& e = *banc.editeur;
    juce::RectangleList<int> zones;
    zones.add (e.zoneMesures.expanded (4));
    zones.add (e.zoneFantomes.expanded (4));
    zones.add (e.zoneEtat);
    for (auto _ : etat)
    {
        e.timerCallback();
        banc.peindre (zones);
    }
}

void EditeurPeintureEntiere (benchmark::State& etat)
{
    Banc banc;
    const juce::RectangleList<int> tout (banc.editeur->getLocalBounds());
    for (auto _ : etat)
        banc.peindre (tout);
}

// One knob (Input) alone, into an image of its size: the four knobs draw the same way, so four
// times this over the whole paint is their share.
void EditeurBouton (benchmark::State& etat)
{
    Banc banc;
    auto* bouton = banc.editeur->findChildWithID (ids::entree);
    juce::Image image (juce::Image::ARGB, bouton->getWidth(), bouton->getHeight(), true, juce::SoftwareImageType());
    for (auto _ : etat)
    {
        juce::Graphics g (image);
        bouton->paintEntireComponent (g, true);
    }
}

// The plate's grain alone, over the plate as the faceplate paints it.
void EditeurGrain (benchmark::State& etat)
{
    Banc banc;
    const auto plaque = banc.editeur->zonePlaque;
    for (auto _ : etat)
    {
        juce::Graphics g (banc.image);
        g.reduceClipRegion (plaque);
        dessinerGrain (g, plaque.toFloat());
    }
}
}

BENCHMARK (EditeurTick)->Unit (benchmark::kMillisecond);
BENCHMARK (EditeurPeintureEntiere)->Unit (benchmark::kMillisecond);
BENCHMARK (EditeurBouton)->Unit (benchmark::kMillisecond);
BENCHMARK (EditeurGrain)->Unit (benchmark::kMillisecond);
