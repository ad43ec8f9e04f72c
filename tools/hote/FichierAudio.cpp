/*
 * Opens audio files through JUCE's readers and loads them whole into float buffers, refusing
 * anything but one or two channels. lireFichierAudio builds on ouvrirFichierAudio and sets taux
 * only on success.
 */
#include "hote/FichierAudio.h"

namespace hote
{
juce::Result ouvrirFichierAudio (const juce::File& fichier, juce::AudioFormatManager& formats,
                                 std::unique_ptr<juce::AudioFormatReader>& lecteur)
{
    if (! fichier.existsAsFile())
        return juce::Result::fail ("no such file: " + fichier.getFullPathName());

    // A manager passed in again keeps its formats: registering them twice would add duplicates.
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    lecteur.reset (formats.createReaderFor (fichier));
    if (lecteur == nullptr)
        return juce::Result::fail ("not a readable audio file: " + fichier.getFullPathName());

    const auto canaux = lecteur->numChannels;
    if (canaux < 1 || canaux > 2)
        return juce::Result::fail ("only mono and stereo files can be processed; this one has " + juce::String (canaux) + " channels");
    return juce::Result::ok();
}

juce::Result lireFichierAudio (const juce::File& fichier, juce::AudioBuffer<float>& signal, double& taux)
{
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    if (auto r = ouvrirFichierAudio (fichier, formats, lecteur); r.failed())
        return r;
    // AudioBuffer counts samples in int, so the length is checked before the cast: the limit is
    // 2147483647 samples, about 12.4 hours at 48000 Hz.
    if (lecteur->lengthInSamples > std::numeric_limits<int>::max())
        return juce::Result::fail ("file too long: " + fichier.getFullPathName());

    const int canaux = (int) lecteur->numChannels;
    signal.setSize (canaux, (int) lecteur->lengthInSamples);
    lecteur->read (&signal, 0, signal.getNumSamples(), 0, true, canaux > 1);
    taux = lecteur->sampleRate;
    return juce::Result::ok();
}
}
