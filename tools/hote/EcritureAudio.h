#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>

namespace hote
{
/** Checks that an audio file can be written at `sortie` at `bits` bits (none: the format's
    default): its extension, in any case, must be one of a format the framework writes (WAV, AIFF
    or FLAC), which picks the format, and that format must have that depth. The message says what
    is accepted. */
juce::Result verifierSortieAudio (const juce::File& sortie, std::optional<int> bits);

/** An audio file at `sortie` in its format at `bits` (none: 32-bit float where the format has
    it, else 24), written whole or not at all (see remplacerAtomiquement): `ecrire` puts the
    samples in through the writer it is given, and says whether it could. */
juce::Result ecrireAudio (const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire);
}
