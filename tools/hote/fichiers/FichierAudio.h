#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace hote
{
/** Opens a mono or stereo WAV, FLAC or AIFF file with JUCE's readers; fails with one clear message
    when the file is missing, is not audio, or has another channel count. `formats` must outlive
    the reader. The host reads its inputs through Lecture (FFmpeg); this other reader is the
    tests' and the bench's, to check what the host reads and writes by other code than its own. */
juce::Result ouvrirFichierAudio (const juce::File& fichier, juce::AudioFormatManager& formats,
                                 std::unique_ptr<juce::AudioFormatReader>& lecteur);

}
