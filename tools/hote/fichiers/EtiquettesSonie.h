#pragma once

// The loudness tags a player normalises by: ReplayGain 2.0 and R128, from a file's measures.
#include "hote/fichiers/Etiquettes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hote
{
/** Which loudness tags are written: ReplayGain 2.0 (gains to -18 LUFS, linear peaks), or the
    R128 gains of Opus (Q7.8 integers to -23 LUFS, no peaks). */
enum class SchemaSonie
{
    replaygain,
    r128
};

inline constexpr double referenceReplayGain = -18.0; // LUFS
inline constexpr double referenceR128 = -23.0;       // LUFS

const char* nomSchema (SchemaSonie schema);
std::optional<SchemaSonie> lireSchema (const juce::String& nom);

/** What a file's or an album's tags are made of: its integrated loudness, and its true peak
    (linear, as BS.1770's 4x oversampled meter reads it). */
struct MesureSonie
{
    double lufs = 0.0;
    double crete = 0.0;
};

/** The tags of one file: its own measure, and its album's when it is one of an album. */
struct SonieEtiquetee
{
    SchemaSonie schema = SchemaSonie::replaygain;
    MesureSonie piste;
    std::optional<MesureSonie> album;
};

/** The keys and values, in the order they are written: "REPLAYGAIN_TRACK_GAIN" "-3.21 dB" (two
    decimals, no sign for a gain above 0), "REPLAYGAIN_TRACK_PEAK" "0.988553" (six decimals),
    then the album's; or "R128_TRACK_GAIN" "-1234" (the gain in 1/256 dB, rounded, held within
    16 bits) and "R128_ALBUM_GAIN". Locale-free. */
std::vector<std::pair<juce::String, juce::String>> clesSonie (const SonieEtiquetee& sonie);

/** Why a file of that name cannot take that scheme's tags, or empty: R128 gains go in Vorbis
    comments alone (FLAC, Ogg Vorbis, Opus); ReplayGain in those, in ID3v2 (MP3, WAV, AIFF) and in
    an M4A's freeform atoms. */
juce::String refusSchema (SchemaSonie schema, const juce::File& cible);

/** Puts the loudness tags on the complete file `fichier` in place, as `cible`'s container holds
    them (the file may be a temporary under another name), the file's other tags kept: Vorbis
    comments, ID3v2 TXXX frames (in the version the tag has; 2.4 for a new one), or an M4A's
    "----:com.apple.iTunes:replaygain_track_gain" atoms (lower case, as iTunes-minded taggers
    write them). Every loudness tag it held before goes, of either scheme, so that one set is
    left. The keys written are added to `bilan.ecrites`. */
juce::Result poserEtiquettesSonie (const juce::File& fichier, const juce::File& cible, const SonieEtiquetee& sonie, BilanEtiquettes& bilan);

/** The output gain of an Opus stream's identification header (Q7.8 dB), which decoders apply
    before any tag: from the file's first bytes, which hold its first page whole. None when they
    do not start with an Ogg page holding an Opus header. */
std::optional<int> gainEnTeteOpus (const char* octets, size_t n);

/** Sets that gain in the first page of the buffer, its CRC computed again by libogg and the
    page read back through libogg's checks. False when the buffer does not start with an Opus
    header's page. */
bool poserGainEnTeteOpus (char* octets, size_t n, std::int16_t gain);
}
