#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hote
{
/** Container metadata for an output, key and value, set as they are on the muxer (for WAV and
    RF64 the bext keys, "time_reference" and the others, make the muxer write a bext chunk). */
using MetadonneesConteneur = std::vector<std::pair<std::string, std::string>>;

/** What a render asks of its output beyond its name: the options, and the input's depth that
    the default follows. */
struct DemandeSortie
{
    std::optional<int> bits;       // --bits; none: the input's depth for a PCM input, else 24 (lossless outputs)
    std::optional<int> bitsEntree; // 16 or 24 for an integer input; none for a float or lossy one
    juce::String codec;            // --codec; empty: the container's default
    juce::String debit;            // --bitrate; empty: the codec's default
};

/** An output's container and codec as resolved from its extension and the options. */
struct FormatSortie
{
    juce::String conteneur;     // "WAV", "RF64", "AIFF", "FLAC", "MP3", "M4A", "Ogg"
    std::string muxeur;         // FFmpeg's muxer
    juce::String codec;         // the option's word: "pcm", "flac", "alac", "mp3", "aac", "opus", "vorbis"
    std::string encodeur;       // FFmpeg's encoder, for the depth's PCM one resolved
    bool avecPerte = false;     // a lossy codec: it takes floats, undithered
    int bits = 0;               // 16 or 24: integers through the quantiser; 32: float; 0: a lossy codec's floats
    std::optional<int> debit;   // bit/s, a lossy codec's constant or average rate
    std::optional<int> qualite; // a VBR quality instead: LAME's -V 0..9, Vorbis's q 0..10
    bool debitDemande = false;  // the bit rate is --bitrate's, not the codec's default
    bool rf64Toujours = false;  // an .rf64: RF64 from the start, where a .wav becomes one only past 4 GiB
    juce::String debitEnMots;   // "320 kbit/s CBR", "VBR V2", "q6", "lossless"

    /** Integers handed to the encoder, from the quantiser. */
    bool entiers() const { return ! avecPerte && bits < 32; }
};

/** Resolves `sortie`'s format: its extension, in any case, picks the container, whose default
    codec `demande.codec` may replace by another the container takes; the depth follows
    demande.bits, else the input's; the bit rate demande.debit, else the codec's default.
    Fails with one line naming what is accepted. */
juce::Result choisirSortie (const juce::File& sortie, const DemandeSortie& demande, FormatSortie& format);

/** Why `format` cannot be encoded at `taux` Hz (Opus at 48 kHz and its divisors only, MP3 at
    the MPEG rates), in one line naming the rates it takes; none when it can. No output is
    resampled behind the user's back. An MP3 below 32 kHz (MPEG-2 and 2.5) takes at most 160 or
    64 kbit/s: a default bit rate above comes down to that, one asked for is refused. */
std::optional<juce::String> refusTaux (FormatSortie& format, int taux);
}
