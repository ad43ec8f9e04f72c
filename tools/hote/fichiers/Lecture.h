#pragma once

#include "hote/fichiers/ConversionTaux.h"
#include "hote/fichiers/Decodeur.h"

#include "autoreglage/Simulation.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace hote
{
/** What comes next of a stream, as the engine's simulations read it (see SourceFlux). */
using Source = mirelda::autoreglage::SourceFlux;

/** Sees audio go by, block after block: its channels' next n samples. */
using SurBloc = std::function<void (const float* const* canaux, int nbCanaux, int n)>;

/** Reads an audio file from its start, a block at a time, as the plug-in hears it: a non-finite
    sample reads as silence. A file of any length takes the same memory, and so does one whose
    header claims any length: the reading ends where the audio does.

    Every pass over the file (see rembobiner) must read the same samples, since the gain chosen
    on one pass is applied on another: each complete pass is counted and hashed, and one that
    differs from the first fails the reading (getEchec). One object serves all the passes a
    render makes over its input.

    Opened at another rate than the file's, it reads the file converted to that rate (see
    ConversionTaux), and every pass, the measures, the engine's runs and the render alike, then
    sees the converted samples: the converter starts afresh with each pass, so that each gives
    the same ones. Positions, lengths and a truncation are then counted at that rate. */
class Lecture
{
public:
    /** Opens a mono or stereo file at a rate the host works at; fails with one clear message.
        `taux`: the rate to read it at, converted (none, or the file's own: as it is). */
    juce::Result ouvrir (const juce::File& fichier, std::optional<int> taux = std::nullopt);

    /** Gives the next n samples (at most) of each channel into canaux; returns how many, fewer
        than n only at the end (or once the reading has failed, see getEchec), then 0. `facteur`
        scales them, as a gain before the plug-in would. */
    int lire (float* const* canaux, int n, float facteur = 1.0f);

    /** Back to the first sample. */
    void rembobiner();

    /** The file from where it stands, as a source; `enBoucle`: starting again at each end. */
    Source commeSource (bool enBoucle = false);

    int getNbCanaux() const { return decodeur.getNbCanaux(); }
    /** The rate the samples are read at: the file's, or the one it is converted to. */
    double getTaux() const { return (double) (conversion ? conversion->getTauxSortie() : decodeur.getTaux()); }
    /** The file's own rate. */
    double getTauxFichier() const { return (double) decodeur.getTaux(); }
    /** The depth of an integer input, which a lossless output's default follows (see Decodeur). */
    std::optional<int> getBitsEntiers() const { return decodeur.getBitsEntiers(); }
    /** The length the header claims (or FFmpeg's estimate), for progress and a picture's axis only. */
    juce::int64 getLongueur() const { return aCeTaux (decodeur.getLongueurEstimee()); }
    /** How far through the file the reading is, 0..1. */
    double getAvance() const { return decodeur.getAvance(); }

    /** The samples the file holds: the length of the first complete pass, read through now
        (without the engine, only decoded) if none has been. For a picture's time axis, which
        must be known before the pass that draws it. */
    juce::int64 compter();

    /** Samples read so far in this pass: once it has ended, where the audio ends. */
    juce::int64 getPosition() const { return position; }
    /** Once a pass has ended: where the file came short of its own account. */
    const std::optional<Troncature>& getTroncature() const { return conversion ? troncature : decodeur.getTroncature(); }
    /** Why the reading stopped before the file's end, or why two passes differ; ok otherwise. */
    juce::Result getEchec() const { return echec; }
    /** Whether this pass has reached its end. */
    bool estFinie() const { return finie; }

    const juce::File& getFichier() const { return fichier; }

private:
    struct Passe
    {
        juce::int64 longueur = 0;
        std::uint64_t empreinte = 0;
    };

    void finirPasse();
    int lireFichier (float* const* canaux, int n);
    /** A count of the file's samples at the rate they are read at. */
    juce::int64 aCeTaux (juce::int64 echantillons) const;

    Decodeur decodeur;
    std::optional<ConversionTaux> conversion;
    std::optional<Troncature> troncature; // the decoder's, at the converted rate
    juce::File fichier;
    juce::int64 position = 0;
    std::uint64_t empreinte = 0;
    bool finie = false;
    std::optional<Passe> premiere;
    juce::Result echec = juce::Result::ok();
};
}
