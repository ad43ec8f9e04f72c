#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

namespace hote
{
/** How a pass over a file ended short of what it should hold. */
struct Troncature
{
    juce::int64 lus = 0;                 // samples decoded: where the audio really ends
    std::optional<juce::int64> annonces; // the length the header claims, when it tells one
    juce::String raison;                 // what showed it, in a few words
};

/** A time of a stream as M:SS.mmm, for messages: 1:02.500 (to the nearest millisecond, locale-free). */
juce::String instant (juce::int64 echantillons, double taux);

/** "truncated at 0:01.800 (86400 of 144000 samples the header claims: the file ends inside its
    audio data)": where the audio ends and why, for the file's line and the messages. */
juce::String decrire (const Troncature& troncature, double taux);

/** Whether FFmpeg takes the file at `chemin` (any bytes: see Octets.h) for one that holds audio,
    whatever its name: its demuxer finds an audio stream in it. Nothing is decoded; what is not a
    regular file is not audio. For a batch's folders, to tell their audio from the rest. */
bool contientAudio (const juce::String& chemin);

/** One audio stream of a file, decoded by FFmpeg a frame at a time into float channels, as
    JUCE's readers gave them: an integer x of b bits reads x / 2^(b-1), a float as it is.
    The file is opened once, by this object, without blocking, and must be a regular file; every
    pass (see recommencer) reads it through that one descriptor, from its first byte, with a demuxer
    and a decoder of its own, so that no state a damaged end left behind reaches the next pass. The
    demuxer opens no other file or URL. Nothing is sized by what the header claims. */
class Decodeur
{
public:
    Decodeur();
    ~Decodeur();
    Decodeur (const Decodeur&) = delete;
    Decodeur& operator= (const Decodeur&) = delete;

    /** Opens the file's first audio stream; fails with one line naming the file and the reason. */
    juce::Result ouvrir (const juce::File& fichier);

    /** Back to the first sample, for another pass. */
    juce::Result recommencer();

    /** Copies the next n samples (at most) of each channel into canaux; returns how many, fewer
        than n only at the end of the stream (or once `echec` is set). */
    int lire (float* const* canaux, int n);

    int getNbCanaux() const { return nbCanaux; }
    int getTaux() const { return taux; }
    /** The depth of an integer input, 16 (or less) or 24 (or more); none for floats and lossy codecs. */
    std::optional<int> getBitsEntiers() const { return bitsEntiers; }
    /** The length the header claims, in samples, when it tells one (it may lie). */
    std::optional<juce::int64> getAnnonces() const { return annonces; }
    /** An estimate of the length for a progress bar or a picture's axis: the claim, or FFmpeg's guess. */
    juce::int64 getLongueurEstimee() const { return estimee; }
    /** How far through the file's bytes this pass is, 0..1. */
    double getAvance() const;

    /** Once a pass has ended: whether it came short of the file's own account, and where. */
    const std::optional<Troncature>& getTroncature() const { return troncature; }
    /** Why the pass stopped before the end: a damaged frame with audio after it, a read error. */
    const juce::Result& getEchec() const { return echec; }
    bool estFini() const { return fini; }

private:
    struct Proprietaires;

    juce::Result ouvrirFlux();
    bool trameSuivante();
    void terminer();
    /** Its first n samples into `tampon`. */
    void convertir (const AVFrame& trame, int n);
    juce::Result refus (const juce::String& pourquoi) const;

    std::unique_ptr<Proprietaires> av;
    juce::File fichier;
    int flux = -1, nbCanaux = 0, taux = 0;
    std::optional<juce::int64> annonces;
    std::optional<int> bitsEntiers;
    juce::int64 estimee = 0, tailleOctets = 0;
    // A lossy stream's: where its timeline ends, in samples, and how far short of the claim its
    // audio may end whole (see ouvrir).
    std::optional<juce::int64> finLigne;
    juce::int64 marge = 0;
    // An Ogg file that ends otherwise than its stream does: why (see ouvrir).
    std::optional<juce::String> finCoupee;

    // The decoded frame not yet given out, planar, `capacite` floats a channel.
    std::vector<float> tampon;
    int capacite = 0, dansTampon = 0, donnes = 0;

    // This pass.
    juce::int64 decodes = 0;
    bool fini = false, paquetsFinis = false;
    bool auBout = false;               // the timeline's end is reached: what follows is padding
    std::optional<juce::int64> defaut; // a frame that could not be decoded, or a packet cut short, after that many samples
    juce::String raisonDefaut;
    bool apresDefaut = false; // a packet was read after it
    std::optional<Troncature> troncature;
    juce::Result echec = juce::Result::ok();
};
}
