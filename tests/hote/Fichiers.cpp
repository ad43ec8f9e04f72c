#include "Fichiers.h"

#include "Construits.h"

#include "hote/FichierAudio.h"

int executer (const juce::StringArray& ligne, juce::String& texte, Flux flux)
{
    const int flags = flux == Flux::sortie    ? juce::ChildProcess::wantStdOut
                      : flux == Flux::erreurs ? juce::ChildProcess::wantStdErr
                                              : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr;
    juce::ChildProcess processus;
    if (! processus.start (ligne, flags))
        return -1;
    texte = processus.readAllProcessOutput();
    processus.waitForProcessToFinish (120000);
    return (int) processus.getExitCode();
}

int executerHote (const juce::StringArray& arguments, juce::String& texte, Flux flux)
{
    juce::StringArray ligne { juce::String (cheminHoteConstruit()) };
    ligne.addArray (arguments);
    return executer (ligne, texte, flux);
}

int lancerHote (const juce::StringArray& arguments, juce::String& texte, hote::Format format, Flux flux)
{
    juce::StringArray ligne (arguments);
    ligne.addArray ({ "--module", moduleConstruit (format).getFullPathName() });
    return executerHote (ligne, texte, flux);
}

std::unique_ptr<juce::AudioPluginInstance> chargerConstruit (hote::Format format, double taux, int bloc)
{
    juce::String erreur;
    auto instance = hote::chargerModule (moduleConstruit (format), taux, bloc, erreur);
    EXPECT_NE (instance, nullptr) << erreur;
    return instance;
}

juce::Result lireFichierAudio (const juce::File& fichier, juce::AudioBuffer<float>& signal, double& taux)
{
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    if (auto r = hote::ouvrirFichierAudio (fichier, formats, lecteur); r.failed())
        return r;
    if (lecteur->lengthInSamples > std::numeric_limits<int>::max())
        return juce::Result::fail ("file too long: " + fichier.getFullPathName());

    const int canaux = (int) lecteur->numChannels;
    signal.setSize (canaux, (int) lecteur->lengthInSamples);
    lecteur->read (&signal, 0, signal.getNumSamples(), 0, true, canaux > 1);
    taux = lecteur->sampleRate;
    return juce::Result::ok();
}
