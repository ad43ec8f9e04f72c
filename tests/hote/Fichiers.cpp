#include "Fichiers.h"

#include "Construits.h"

bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& signal, double taux, int bits)
{
    fichier.deleteFile();
    auto flux = fichier.createOutputStream();
    if (flux == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> w (
        juce::WavAudioFormat().createWriterFor (flux.get(), taux, (unsigned) signal.getNumChannels(), bits, {}, 0));
    if (w == nullptr)
        return false;
    flux.release();
    return w->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
}

int lancerHote (const juce::StringArray& arguments, juce::String& sortie, hote::Format format, bool sortieSeule)
{
    juce::StringArray ligne { juce::String (cheminHoteConstruit()) };
    ligne.addArray (arguments);
    ligne.addArray ({ "--module", moduleConstruit (format).getFullPathName() });
    juce::ChildProcess processus;
    if (! processus.start (ligne, sortieSeule ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
        return -1;
    sortie = processus.readAllProcessOutput();
    processus.waitForProcessToFinish (120000);
    return (int) processus.getExitCode();
}
