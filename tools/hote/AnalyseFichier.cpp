#include "hote/AnalyseFichier.h"
#include "hote/FichierAudio.h"

#include "autoreglage/Sonie.h"
#include "engine/EchantillonFini.h"
#include "engine/Moteur.h"

namespace hote
{
namespace
{
double creteVraie (const juce::AudioBuffer<float>& signal, double taux)
{
    Moteur moteur;
    moteur.preparer (taux, tailleBlocHote, signal.getNumChannels());

    // The engine sees a sample's peak only once it has crossed its oversampling filters: the
    // latency's worth of silence after the end brings the last samples' peaks out.
    juce::AudioBuffer<float> copie (signal.getNumChannels(), signal.getNumSamples() + moteur.latence.load());
    copie.clear();
    for (int c = 0; c < signal.getNumChannels(); ++c)
        copie.copyFrom (c, 0, signal, c, 0, signal.getNumSamples());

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
}

juce::Result analyserFichier (const juce::File& fichier, AnalyseFichier& analyse)
{
    juce::AudioBuffer<float> signal;
    if (auto r = lireFichierAudio (fichier, signal, analyse.taux); r.failed())
        return r;

    // Every line reports what the plug-in hears, and it hears a non-finite sample as silence.
    for (int c = 0; c < signal.getNumChannels(); ++c)
    {
        float* x = signal.getWritePointer (c);
        for (int i = 0; i < signal.getNumSamples(); ++i)
            x[i] = echantillonFini (x[i]);
    }

    const auto sonie = mirelda::autoreglage::mesurer (signal, analyse.taux);
    analyse.sonieValide = sonie.valide;
    analyse.sonie = sonie.lufs;
    analyse.creteVraie = creteVraie (signal, analyse.taux);
    analyse.autoReglage = ecouterCommeLePlugin (signal, analyse.taux);
    return juce::Result::ok();
}
}
