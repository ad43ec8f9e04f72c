#pragma once

#include "editor/Jauge.h"
#include "editor/Suivi.h"
#include "engine/Mesures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirelda::autoreglage
{
class Auto;
}

/** The plug-in window: a fixed 940 × 520 faceplate with four knobs, the Delta and Auto keys,
    the meters, the ghost-peak panel, a status line and the Auto message line. A 33 ms timer
    pulls the engine's meter values, refreshes the Auto key and its message, and polls the
    system's dark mode. Message thread only. */
class OrvaneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** What of the instance the editor shows and drives; the processor hands it over, so the
        editor never needs the processor's own type, nor the engine's. */
    struct Instance
    {
        juce::AudioProcessor& processeur;
        juce::AudioProcessorValueTreeState& parametres;
        Mesures& mesures; // the engine's meter values and counters
        // The engine's latency in samples and its oversampling stages (the factor is 2 to that
        // power), for the status line: written by its preparation, which may come while the
        // editor is open, and read here relaxed.
        const std::atomic<int32_t>& latence;
        const std::atomic<int32_t>& nbEtages;
        mirelda::autoreglage::Auto& controleurAuto;
    };

    /** The clock the meters fall by and the dark-mode reader; tests give their own. */
    struct Environnement
    {
        std::function<double()> horloge = [] { return juce::Time::getMillisecondCounterHiRes(); };
        std::function<bool()> lireModeSombre = mirelda::theme::modeSombreActif;
    };

    explicit OrvaneEditor (Instance instance);
    OrvaneEditor (Instance instance, Environnement environnement);
    ~OrvaneEditor() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The 33 ms tick: dark-mode poll about once a second, Auto key and message, meters. */
    void timerCallback() override;

    /** Points every editor at the dark or light palette and recolours the tooltips. */
    void appliquerTheme (bool sombre);

    class Bouton;
    class BoutonDelta;
    class BoutonAuto;

    // Read by the painters (and by tests, which check what they show).
    EtatJauge jaugeEntree, jaugeSortie, jaugeClip, jaugeLimit;
    juce::Rectangle<int> zoneTete, zonePlaque, zoneMesures, zoneFantomes, zoneEtat, zoneMessage;

private:
    void mettreAJourMesures();

    juce::String texteLigneEtat() const;

    void dessinerPlaque (juce::Graphics& g);
    void dessinerMesures (juce::Graphics& g, juce::Rectangle<float> zone);
    void dessinerFantomes (juce::Graphics& g, juce::Rectangle<float> zone);
    float plafondActuel() const;

    Instance instance;
    Environnement environnement;
    std::unique_ptr<Bouton> boutonEntree, boutonPlafond, boutonCaractere, boutonDouceur;
    std::unique_ptr<BoutonDelta> boutonDelta;
    std::unique_ptr<BoutonAuto> boutonAuto;
    juce::String messageAuto; // the controller's message as last shown; empty shows nothing
    juce::LookAndFeel_V4 apparenceBulles;
    juce::TooltipWindow bulles { this, 500 };
    double dernierInstant = 0.0; // ms of `horloge` at the last meter update
    mirelda::theme::Suivi suivi;
    int compteurTimer = 0; // ticks since the last dark-mode poll

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEditor)
};
