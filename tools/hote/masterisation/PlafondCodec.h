#pragma once

#include "hote/fichiers/FormatsSortie.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace hote
{
/** A lossy codec's decoded output peaks over what the limiter held: the encoder's quantisation
    noise and band-limiting add to the signal's crests. The render of a lossy output, and of a
    lossless one with codecs to preview, is decoded back and measured by the ideal reconstruction
    (see CreteIdeale); while its decoded peak is over the ceiling asked for, the limiter's
    ceiling comes down by the overshoot and a margin, and the file is rendered again, at most
    this many times in all. */
inline constexpr int passesCodecMax = 4;

/** dB under the overshoot, a pass: a codec's overshoot does not fall exactly by what the
    ceiling falls, and each pass that did not hold leaves a wider margin to the next. */
inline constexpr double margeCodec = 0.1;

/** A pass's limiter ceiling and the worst decoded true peak it gave, dBTP. */
struct EssaiCodec
{
    double plafond, crete;
};

/** The limiter's ceiling for the next pass, from the passes so far (the last over `plafondVise`):
    the last one's, less its overshoot and `margeCodec` a pass so far, rounded down to the
    plug-in's 0.1 dB step. The overshoot counts as it fell from one pass to the next: a codec
    whose decoded peaks lie where the limiter barely reached (AAC's, at a moderate target) falls
    by far less than the ceiling, down to a quarter of it, which the drop then makes up. */
double plafondSuivant (const std::vector<EssaiCodec>& essais, double plafondVise);

/** A codec a lossless deliverable is checked against, as a platform will transcode it: its
    text as asked ("vorbis:q5", "aac:256", "opus"), and the format it is encoded in. */
struct CodecApercu
{
    juce::String texte;
    FormatSortie format;
    juce::String extension; // of its container, for its temporary
};

/** Reads one preview codec, `CODEC[:BITRATE]` (the codec's default bit rate without one): mp3,
    aac, opus or vorbis, the bit rates --bitrate takes for them. Refuses in one line naming what
    is accepted. */
juce::Result lireCodecApercu (const juce::String& texte, CodecApercu& codec);

/** What a file measures decoded: its true peak by the ideal reconstruction, with the judge's
    edges left out (dBTP, -inf for silence), and its integrated loudness by the plug-in's meter,
    a mono file's counted twice when `deuxFois` (LUFS, -inf when nothing passes the gate), and
    its clips as the reconstruction counts them (see Ecretages). */
struct MesureDecodee
{
    double crete = 0.0, sonie = 0.0;
    long long clipsEchantillons = 0, clipsInterEchantillons = 0;
};

/** The rendered lossless file `rendu` as `codec` makes it: encoded to a temporary in the
    system's temporary folder (never beside the user's files), decoded by the host's reader,
    measured, removed. At a rate the codec does not take (Opus's 48 kHz and its divisors, MP3's
    MPEG rates) the file is converted to 48 kHz first, as the platform's transcoder would. */
juce::Result mesurerApercu (const juce::File& rendu, const CodecApercu& codec, bool deuxFois, MesureDecodee& mesure);
}
