#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace outils
{
/** Opens a mono or stereo audio file with libsndfile (WAV, W64, RF64, AIFF, FLAC, Ogg Vorbis, Opus,
    MP3) as a JUCE reader; fails with one clear message when the file is missing, is not audio, or
    has another channel count. Integer files read as JUCE's own readers give them: left-justified
    32-bit integers, or floats scaled by 2^-31. The host reads its inputs through FFmpeg; this other
    reader, on other code than the host's and the plug-in's, is the tests' and the judge's, to check
    what the host reads and writes. */
juce::Result ouvrirFichierAudio (const juce::File& fichier, std::unique_ptr<juce::AudioFormatReader>& lecteur);

/** Writes a FLAC file of 16 or 24 bits with libsndfile: an input for the tests, made by other code
    than the host's writer. */
bool ecrireFlac (const juce::File& fichier, const juce::AudioBuffer<float>& signal, double taux, int bits);
}
