#pragma once

#include "hote/fichiers/FormatsSortie.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace hote
{
class FichierTemporaire;

/** One audio stream encoded and muxed by FFmpeg into a temporary file, a block at a time: the
    muxer writes through the temporary's own checked writes (a seekable stream on it, for the
    headers muxers rewrite at the end: WAV's lengths, FLAC's STREAMINFO, the MP3's LAME tag, the
    M4A's index). Frames carry their times from the first sample, so that the encoder's delay and
    padding go into the container (the LAME tag, the edit list, Ogg's pre-skip and granules) and a
    decoder gives back exactly the samples handed in. */
class Encodeur
{
public:
    Encodeur();
    ~Encodeur();
    Encodeur (const Encodeur&) = delete;
    Encodeur& operator= (const Encodeur&) = delete;

    /** Opens the encoder and writes the container's header; `etiquettes` go on the container.
        Fails with one line naming `fichier`'s target and FFmpeg's reason. */
    juce::Result ouvrir (FichierTemporaire& fichier, const FormatSortie& format, int taux, int canaux, const MetadonneesConteneur& etiquettes);

    /** For an integer format (format.entiers()): the next `n` samples of each channel, integers
        of format.bits bits. */
    bool ecrireEntiers (const std::int32_t* const* canaux, int n);
    /** For a float or lossy format: the next `n` samples of each channel, full scale 1.0. */
    bool ecrireFlottants (const float* const* canaux, int n);

    /** Encodes what is left, and writes the container's end and rewritten headers. */
    juce::Result terminer();

    const FormatSortie& getFormat() const { return format; }

private:
    struct Proprietaires;

    template <typename T>
    bool empiler (const T* const* canaux, int n);
    bool envoyer (int n);
    bool recevoir();
    /** Keeps the first failure: the file's own (the system's reason), else `pourquoi` and FFmpeg's. */
    bool echouer (const juce::String& pourquoi, int code);
    juce::Result enEchec (const juce::String& pourquoi, int code);

    std::unique_ptr<Proprietaires> av;
    FormatSortie format;
    FichierTemporaire* fichier = nullptr;
    int canaux = 0, tailleTrame = 0, dansTrame = 0;
    bool trameCourteFinale = false;
    std::int64_t envoyes = 0;
    // The samples of the frame being filled, planar, `tailleTrame` a channel.
    std::vector<float> flottants;
    std::vector<std::int32_t> entiers;
    juce::Result echec = juce::Result::ok();
};
}
