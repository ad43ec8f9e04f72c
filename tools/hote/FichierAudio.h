#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace hote
{
/** Opens a mono or stereo WAV, FLAC or AIFF file for reading; fails with one clear message when
    the file is missing, is not audio, or has another channel count. `formats` must outlive the reader. */
juce::Result ouvrirFichierAudio (const juce::File& fichier, juce::AudioFormatManager& formats,
                                 std::unique_ptr<juce::AudioFormatReader>& lecteur);

}
