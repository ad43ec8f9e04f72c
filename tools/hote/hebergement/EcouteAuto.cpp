/*
 * Runs an Auto controller over a track with no processor around it: blocks go into its capture
 * while a simulated clock fires its timer, until its state says that it has stopped listening. The
 * analysis is then waited for in real time and the outcome read back. The clock, the analysis
 * function and the capture's size are set before the click that starts the listening.
 */
#include "hote/hebergement/EcouteAuto.h"
#include "hote/hebergement/Minuteries.h"
#include "hote/hebergement/ParametresSeuls.h"

#include "autoreglage/Analyse.h"
#include "autoreglage/Auto.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace hote
{
void attendreAnalyse (mirelda::autoreglage::Auto& controleur)
{
    while (controleur.lireEtat() == mirelda::autoreglage::Auto::Calcul)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        // The simulated clock stands still during this wait, so the timer is called by hand to let
        // the controller take in the worker's result.
        controleur.timerCallback();
    }
}

ReponseAuto ecouterCommeLePlugin (const Source& piste, double taux, int nbCanaux)
{
    using mirelda::autoreglage::Auto;

    ParametresSeuls parametres;
    Minuteries minuteries;
    Auto controleur;
    controleur.horloge = [&] { return minuteries.maintenantMs; };
    controleur.analyse = mirelda::autoreglage::analyser;
    controleur.dimensionnerCapture (taux, nbCanaux);
    minuteries.ajouter (Auto::periodeMs, [&] { controleur.timerCallback(); });
    controleur.clic (parametres.etat);

    // The track plays from its start, then silence, until the controller stops listening (a
    // full capture, or its listening limit).
    juce::AudioBuffer<float> bloc (nbCanaux, tailleBlocHote);
    while (controleur.lireEtat() == Auto::Ecoute)
    {
        const int n = piste (bloc.getArrayOfWritePointers(), tailleBlocHote);
        // The last read may fall short of a block: only its n samples are captured, though the
        // clock below still moves on by a whole block.
        if (n > 0)
            controleur.capturer (juce::AudioBuffer<float> (bloc.getArrayOfWritePointers(), nbCanaux, 0, n));
        else
        {
            bloc.clear();
            controleur.capturer (bloc);
        }
        minuteries.avancer (1000.0 * tailleBlocHote / taux);
    }

    ReponseAuto reponse;
    reponse.secondesEntendues = controleur.lirePosition() / taux;
    attendreAnalyse (controleur);

    reponse.applique = controleur.lireEtat() == Auto::Applique;
    reponse.message = controleur.lireMessage();
    if (reponse.applique)
        for (const char* id : { ids::entree, ids::plafond, ids::caractere, ids::douceur, ids::delta })
            reponse.reglages.emplace_back (id, parametres.etat.getRawParameterValue (id)->load());
    return reponse;
}

ReponseAuto ecouterCommeLePlugin (const juce::AudioBuffer<float>& signal, double taux)
{
    return ecouterCommeLePlugin (mirelda::autoreglage::depuisTampon (signal, signal.getNumChannels()), taux, signal.getNumChannels());
}
}
