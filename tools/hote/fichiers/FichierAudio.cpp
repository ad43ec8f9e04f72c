/*
 * Checks in turn that a file exists, decodes and is mono or stereo, stopping at the first failure.
 */
#include "hote/fichiers/FichierAudio.h"

namespace hote
{
juce::Result ouvrirFichierAudio (const juce::File& fichier, juce::AudioFormatManager& formats,
                                 std::unique_ptr<juce::AudioFormatReader>& lecteur)
{
    if (! fichier.existsAsFile())
        return juce::Result::fail ("no such file: " + fichier.getFullPathName());

    // Only an empty manager is filled, so one can serve several calls without registering its
    // formats twice.
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    lecteur.reset (formats.createReaderFor (fichier));
    if (lecteur == nullptr)
        return juce::Result::fail ("not a readable audio file: " + fichier.getFullPathName());

    const auto canaux = lecteur->numChannels;
    // After this refusal `lecteur` still holds the reader: the Result, not the pointer, tells
    // success.
    if (canaux < 1 || canaux > 2)
        return juce::Result::fail ("only mono and stereo files can be processed; this one has " + juce::String (canaux) + " channels");
    return juce::Result::ok();
}
}
