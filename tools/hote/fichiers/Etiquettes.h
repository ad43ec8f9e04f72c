#pragma once

// The tags of a file in a form no container owns, read from the input and put on the output.
#include "hote/fichiers/FormatsSortie.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hote
{
/** A picture tagged on a file (the front cover). */
struct Pochette
{
    juce::MemoryBlock octets;
    juce::String mime;        // "image/jpeg", "image/png"
    juce::String description; // often empty
};

/** A Broadcast Wave file's bext chunk. The time reference is the count of samples since
    midnight at which the file starts: post-production places the file by it, so it goes through
    as the 64 bits it is. */
struct Bext
{
    juce::String description, originator, referenceOriginator, dateOrigine, heureOrigine; // dates yyyy-mm-dd, times hh:mm:ss
    std::uint64_t referenceTemps = 0;
    juce::String umid;       // as FFmpeg prints it: "0x" and 64 or 128 hex digits; empty when unknown
    juce::String historique; // the coding history, lines ending in CR LF
};

/** A file's tags. Texts go by TagLib's names (TITLE, ARTIST, ALBUM, ALBUMARTIST, TRACKNUMBER,
    DISCNUMBER, DATE, GENRE, ISRC, COMMENT, COPYRIGHT...), which TagLib maps to and from each
    container's own (Vorbis comments, ID3v2 frames, MP4 atoms), each with its values. */
struct Etiquettes
{
    std::vector<std::pair<juce::String, juce::StringArray>> textes; // in the input's order
    std::optional<Pochette> pochette;
    std::optional<Bext> bext;
    /** What reading left out, each with its reason: "REPLAYGAIN_TRACK_GAIN (loudness)". */
    juce::StringArray ecartees;
};

/** Reads `entree`'s tags: its texts and front cover through TagLib (a WAV's INFO list where its
    ID3 chunk has nothing), its bext chunk but its UMID through the framework's WAV reader. The loudness tags
    (ReplayGain, R128, iTunes' SoundCheck) and the name of the input's encoder are left out,
    since the render makes them wrong (they are listed in `ecartees`). A file TagLib does not
    know, or whose tags cannot be read, gives none: the audio's reader judges the file. */
Etiquettes lireEtiquettes (const juce::File& entree);

/** What was put on an output, by name, and what could not be, with why. */
struct BilanEtiquettes
{
    juce::StringArray ecrites, ecartees;
};

/** Puts `etiquettes` on the complete audio file `fichier`, in place, as the container of
    `cible`'s extension holds them (the file may be a temporary under another name): FLAC and
    Ogg Vorbis or Opus in Vorbis comments with their picture, MP3 in ID3v2.4 with APIC, M4A in
    atoms with covr, WAV in its INFO list and an ID3v2.4 chunk, AIFF in ID3v2.4. Every tag the
    file held before goes; an empty set leaves it with none. A picture goes only where the
    container takes one. The bext chunk is the writer's (see clesBext). Fails, saying why, when
    the file cannot be tagged. */
juce::Result ecrireEtiquettes (const juce::File& fichier, const juce::File& cible, const Etiquettes& etiquettes, BilanEtiquettes& bilan);

/** The line the host appends to a coding history: what it wrote, in the style of EBU Tech 3285
    ("A=PCM,F=48000,W=24,M=stereo,T=Orvane 1.0.0 true-peak limiter"); `bits` 32 is float. */
juce::String ligneHistorique (double taux, int bits, int canaux);

/** The bext chunk of `etiquettes` as the keys FFmpeg's WAV writer turns into one (with its
    option write_bext=1): description, originator, originator_reference, origination_date,
    origination_time, time_reference (its 64 bits as a signed decimal, which both writers read
    back to the same bits), umid, and coding_history with
    `ligne` appended. Empty when the input had no bext chunk. */
MetadonneesConteneur clesBext (const Etiquettes& etiquettes, const juce::String& ligne);
}
