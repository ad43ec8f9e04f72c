#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace hote
{
/** Checks that an audio file can be written at `sortie` at `bits` bits (none: the format's
    default): its extension, in any case, must be one of a format the framework writes (WAV, AIFF
    or FLAC), which picks the format, and that format must have that depth. The message says what
    is accepted. */
juce::Result verifierSortieAudio (const juce::File& sortie, std::optional<int> bits);

/** A writer in `sortie`'s format on `fichier` (the temporary file that will replace it) at `bits`
    (none: 32-bit float where the format has it, else 24); null with `erreur` set when it cannot be. */
std::unique_ptr<juce::AudioFormatWriter> creerEcrivain (const juce::File& sortie, const juce::File& fichier, double taux,
                                                        int canaux, std::optional<int> bits, juce::String& erreur);
}
