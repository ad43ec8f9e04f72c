/*
 * Runs one Auto click against audio held in memory, faster than real time. A bare processor
 * supplies the parameter tree, a Minuteries clock stands in for time, and blocks go to the
 * controller until it leaves its listening state. attendreAnalyse then waits in real time for the
 * worker, and the answer is read from the controller and the tree. The clock, the analysis
 * function and the capture size are set before the click.
 */
#include "hote/EcouteAuto.h"
#include "hote/Minuteries.h"

#include "autoreglage/Analyse.h"
#include "autoreglage/Auto.h"
#include "parametres/Parametres.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace hote
{
namespace
{
/** The plug-in's parameters without the plug-in: the controller writes them, limited and
    snapped, exactly as it writes the real ones. */
class ParametresSeuls : public juce::AudioProcessor
{
public:
    ParametresSeuls() : etat (*this, nullptr, "Parametres", creerDisposition()) {}

    const juce::String getName() const override { return "Orvane"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState etat;
};
}

void attendreAnalyse (mirelda::autoreglage::Auto& controleur)
{
    // The worker runs in real time while the simulated clock stands still, so no Minuteries tick
    // would come here: the callback is called by hand until the state leaves Calcul. In any other
    // state the function returns at once.
    while (controleur.lireEtat() == mirelda::autoreglage::Auto::Calcul)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        controleur.timerCallback();
    }
}

ReponseAuto ecouterCommeLePlugin (const juce::AudioBuffer<float>& signal, double taux)
{
    using mirelda::autoreglage::Auto;

    ParametresSeuls parametres;
    Minuteries minuteries;
    Auto controleur;
    controleur.horloge = [&] { return minuteries.maintenantMs; };
    controleur.analyse = mirelda::autoreglage::analyser;
    controleur.dimensionnerCapture (taux, signal.getNumChannels());
    minuteries.ajouter (periodeMinuterieAutoMs, [&] { controleur.timerCallback(); });
    controleur.clic (parametres.etat);

    // The track plays from its start, then silence, until the controller stops listening (a
    // full capture, or its listening limit).
    const int nbCanaux = signal.getNumChannels();
    juce::AudioBuffer<float> silence (nbCanaux, tailleBlocHote);
    silence.clear();
    for (int debut = 0; controleur.lireEtat() == Auto::Ecoute; debut += tailleBlocHote)
    {
        // With 1000 samples the blocks hold 512, then 488; from debut 1024 the clamp turns -24
        // into 0, which selects silence.
        const int n = std::clamp (signal.getNumSamples() - debut, 0, tailleBlocHote);
        if (n > 0)
            controleur.capturer (juce::AudioBuffer<float> (const_cast<float* const*> (signal.getArrayOfReadPointers()), nbCanaux, debut, n));
        else
            controleur.capturer (silence);
        // Advanced after the capture, so a tick sees the block that leads up to it: at 48000 Hz a
        // block is about 10.67 ms and the 100 ms timer first fires after the tenth.
        minuteries.avancer (1000.0 * tailleBlocHote / taux);
    }

    ReponseAuto reponse;
    reponse.secondesEntendues = controleur.lirePosition() / taux;
    attendreAnalyse (controleur);

    // A failure leaves reglages empty, and only the message tells why.
    reponse.applique = controleur.lireEtat() == Auto::Applique;
    reponse.message = controleur.lireMessage();
    if (reponse.applique)
        for (const char* id : { ids::entree, ids::plafond, ids::caractere, ids::douceur, ids::delta })
            reponse.reglages.emplace_back (id, parametres.etat.getRawParameterValue (id)->load());
    return reponse;
}
}
