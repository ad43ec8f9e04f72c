#include "Fichiers.h"

#include "Construits.h"

int executer (const juce::StringArray& ligne, juce::String& sortie, bool sortieSeule)
{
    juce::ChildProcess processus;
    if (! processus.start (ligne, sortieSeule ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
        return -1;
    sortie = processus.readAllProcessOutput();
    processus.waitForProcessToFinish (120000);
    return (int) processus.getExitCode();
}

int lancerHote (const juce::StringArray& arguments, juce::String& sortie, hote::Format format, bool sortieSeule)
{
    juce::StringArray ligne { juce::String (cheminHoteConstruit()) };
    ligne.addArray (arguments);
    ligne.addArray ({ "--module", moduleConstruit (format).getFullPathName() });
    return executer (ligne, sortie, sortieSeule);
}

std::unique_ptr<juce::AudioPluginInstance> chargerConstruit (hote::Format format, double taux, int bloc)
{
    juce::String erreur;
    auto instance = hote::chargerModule (moduleConstruit (format), taux, bloc, erreur);
    EXPECT_NE (instance, nullptr) << erreur;
    return instance;
}
