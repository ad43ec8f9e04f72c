#pragma once

#include "autoreglage/Resultat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace mirelda::autoreglage
{
/** The auto-adjust controller: one click listens to the audio playing through the plug-in,
    a worker analyses what was heard, the result is written to the parameters as host-visible
    edits, and the next click puts the replaced values back.

    `clic`, `timerCallback`, `lireMessage` and the destructor run on the message thread;
    `capturer` on the audio thread; `dimensionnerCapture` on the thread that prepares the plug-in. */
class Auto : public juce::Timer
{
public:
    /** The controller's states; the Auto button compares against these numbers. */
    enum Etat
    {
        Repos = 0, ///< idle; nothing applied that could be undone
        Ecoute,    ///< the capture is running
        Calcul,    ///< the worker is analysing
        Applique,  ///< a result was applied and can be undone
        Echec      ///< ended with a failure or refusal text
    };

    /** The period of the timer that ends the listening and collects the result, ms; a host that
        plays audio into the controller offline ticks it at the same period. */
    static constexpr int periodeMs = 100;

    Auto() = default;
    ~Auto() override;

    /** One click on the Auto button: start listening, stop listening, or undo. */
    void clic (juce::AudioProcessorValueTreeState& parametres);

    /** Every periodeMs while listening or analysing: ends the listening, collects the result. */
    void timerCallback() override;

    /** A copy of the status text shown on the editor's message line. */
    juce::String lireMessage() const;

    /** Read-outs for the Auto button. */
    Etat lireEtat() const noexcept;
    int lirePosition() const noexcept;
    int lireCapacite() const;

    /** Audio thread, every block, before anything touches the audio: appends the block's raw
        input to the capture while listening, silent blocks skipped. No lock, no allocation. */
    void capturer (const juce::AudioBuffer<float>& bloc) noexcept;

    /** Sizes the capture to six seconds at this rate; a running capture survives only a
        preparation that changes neither the rate (within 0.5 Hz) nor the size. */
    void dimensionnerCapture (double tauxEchantillonnage, int nbCanauxEntree);

    /** The analysis of a capture (samples, sample rate); installed by the processor. */
    std::function<Resultat (const juce::AudioBuffer<float>&, double)> analyse;

    /** Monotonic millisecond counter that times the listening. */
    std::function<double()> horloge = [] { return juce::Time::getMillisecondCounterHiRes(); };

    /** Starts the analysis worker; replaceable so that tests can refuse it as a system out of
        threads would (it then throws, like std::thread). */
    std::function<std::thread (std::function<void()>)> lancerFil = [] (std::function<void()> travail) { return std::thread (std::move (travail)); };

private:
    void appliquer (const std::vector<std::pair<juce::String, float>>& reglages);
    void echouer (const juce::String& texte);
    void annoncer (const juce::String& texte);

    void finirEcoute();
    void recevoirResultat();
    void travailler (double taux);

    // Guards `message`, and the size of `tamponCapture` against a preparation on another thread.
    mutable std::mutex verrou;
    juce::AudioBuffer<float> tamponCapture;
    juce::AudioBuffer<float> tamponAnalyse;
    double tauxCapture = 0.0;
    double debutEcoute = 0.0;
    // Written by the audio thread (release, after the samples) and reset by the message thread
    // or the preparation while the audio thread is not appending.
    std::atomic<int> positionCapture { 0 };
    // Set by the message thread to start a capture; cleared by whichever thread ends it.
    std::atomic<bool> captureEnCours { false };
    // Set by the worker once `resultat` holds its result.
    std::atomic<bool> resultatPret { false };
    std::atomic<int> etat { Repos };
    juce::AudioProcessorValueTreeState* etatParametres = nullptr;
    std::thread fil;
    Resultat resultat;
    std::vector<std::pair<juce::String, float>> avant;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE (Auto)
};
}
