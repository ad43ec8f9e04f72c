#pragma once

#include "hote/fichiers/EcritureAtomique.h"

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
    it, else 24), written whole or not at all: `ecrire` puts the samples in through the writer it
    is given, and says whether it could. Every byte the writer writes is checked, its last ones
    and its header's rewrite in its destructor too, then the contents go to the disk. With a
    transaction, the file joins it, to be validated with the others; without, it replaces `sortie`
    at once. */
juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire);

/** The same, alone. */
juce::Result ecrireAudio (const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire);
}
