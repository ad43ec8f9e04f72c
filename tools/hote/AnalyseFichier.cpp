#include "hote/AnalyseFichier.h"
#include "hote/FichierAudio.h"

#include "autoreglage/Analyse.h"
#include "autoreglage/Capture.h"
#include "autoreglage/Sonie.h"
#include "engine/Moteur.h"

namespace hote
{
namespace
{
// The block size of a typical host: the plug-in skips silence one block at a time.
constexpr int tailleBlocHote = 512;

double creteVraie (const juce::AudioBuffer<float>& signal, double taux)
{
    Moteur moteur;
    moteur.preparer (taux, tailleBlocHote, signal.getNumChannels());
    juce::AudioBuffer<float> copie (signal);
    const Reglages neutres;
    float crete = 0.0f;
    for (int debut = 0; debut < copie.getNumSamples(); debut += tailleBlocHote)
    {
        const int n = std::min (tailleBlocHote, copie.getNumSamples() - debut);
        float* canaux[2] = { copie.getWritePointer (0) + debut, copie.getNumChannels() > 1 ? copie.getWritePointer (1) + debut : nullptr };
        moteur.traiter (canaux, copie.getNumChannels(), n, neutres);
        crete = std::max (crete, Mesures::prendre (moteur.mesures.creteEntree));
    }
    return juce::Decibels::gainToDecibels (crete, -120.0f);
}

juce::AudioBuffer<float> capturer (const juce::AudioBuffer<float>& signal, double taux)
{
    juce::AudioBuffer<float> capture (signal.getNumChannels(), mirelda::autoreglage::capaciteCapture (taux));
    int position = 0;
    for (int debut = 0; debut < signal.getNumSamples() && position < capture.getNumSamples(); debut += tailleBlocHote)
    {
        const int n = std::min (tailleBlocHote, signal.getNumSamples() - debut);
        const juce::AudioBuffer<float> bloc (const_cast<float* const*> (signal.getArrayOfReadPointers()), signal.getNumChannels(), debut, n);
        position += mirelda::autoreglage::ajouterBloc (capture, position, bloc);
    }
    capture.setSize (capture.getNumChannels(), position, true);
    return capture;
}
}

juce::Result analyserFichier (const juce::File& fichier, AnalyseFichier& analyse)
{
    juce::AudioBuffer<float> signal;
    if (auto r = lireFichierAudio (fichier, signal, analyse.taux); r.failed())
        return r;

    const auto sonie = mirelda::autoreglage::mesurer (signal, analyse.taux);
    analyse.sonieValide = sonie.valide;
    analyse.sonie = sonie.lufs;
    analyse.creteVraie = creteVraie (signal, analyse.taux);

    const auto capture = capturer (signal, analyse.taux);
    analyse.secondesEcoutees = capture.getNumSamples() / analyse.taux;
    analyse.decision = mirelda::autoreglage::analyser (capture, analyse.taux);
    return juce::Result::ok();
}
}
