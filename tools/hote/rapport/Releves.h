#pragma once

#include "hote/rapport/Colonnes.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace hote
{
/** What is measured of one signal over its whole length. A figure with nothing to measure
    (silence has no loudness, no peak) is -infinity. */
struct ResultatsReleves
{
    static constexpr double rien = -std::numeric_limits<double>::infinity();

    double integree = rien;         // integrated loudness, LUFS, to the 0.1 LU bin (the centre: within 0.05)
    double plage = rien;            // loudness range, LU, to the 0.1 LU bin
    double momentaneeMax = rien;    // largest momentary loudness, read every 100 ms, LUFS
    double courtTermeMax = rien;    // largest short-term loudness, read every 100 ms, LUFS
    double creteVraie = rien;       // true peak as a BS.1770 meter reads it (4x below 96 kHz), largest channel, dBTP
    double creteEchantillon = rien; // largest |sample|, dBFS
};

/** A linear level in dB; silence is ResultatsReleves::rien. */
inline double enDb (double lineaire)
{
    return lineaire > 0.0 ? 20.0 * std::log10 (lineaire) : ResultatsReleves::rien;
}

/** Whether a signal of that many channels has its one channel counted twice in its loudness:
    BS.1770 weighs each front channel 1, so a mono signal measured as it is reads as one speaker
    plays it; played on two (dual mono, loudnorm's dual_mono), it is 3.01 dB louder. A stereo
    signal is measured as it is either way. */
inline bool compteDouble (int nbCanaux, bool doubleMono) { return doubleMono && nbCanaux == 1; }

/** The rule a signal's loudness was measured by, as the report says it: "stereo", "mono" (one
    channel) or "dual mono" (one channel counted twice). */
const char* regleSonie (int nbCanaux, bool doubleMono);

/** Measures one signal (a file read, or a render) as it streams by, block by block, with
    libebur128 in its histogram mode: the memory stays the same for a minute or an hour, a few
    seconds of audio plus one value per column of the picture's two series. A mono signal is
    measured as one front channel (a 0 dBFS sine at 997 Hz reads -3.01 LUFS), or counted twice
    (see compteDouble: 0.00 LUFS). Non-finite samples count as silence, as the engine hears them. */
class Releves
{
public:
    /** `longueur` is the length expected, in samples: the picture's time axis, cut into
        `nbColonnes`; samples fed beyond it are measured but fall in no column. */
    Releves (double taux, int nbCanaux, juce::int64 longueur, int nbColonnes, bool doubleMono = false);
    ~Releves();
    Releves (Releves&&) noexcept;

    /** Feeds the next n samples of each channel (1 or 2 as constructed). */
    void ajouter (const float* const* canaux, int n);

    /** The figures of all that was fed. */
    ResultatsReleves resultats() const;

    /** Per column, the largest |sample| of either channel, linear (0 for a column no sample reached). */
    const std::vector<float>& enveloppe() const noexcept { return cretes; }

    /** Per column, the last short-term loudness read in it (readings come every 100 ms of
        input), LUFS; -infinity where none was read, or the window held silence. */
    const std::vector<float>& courtTerme() const noexcept { return courtsTermes; }

    double taux() const noexcept { return tauxEchantillonnage; }
    int getEchantillonsParLecture() const noexcept { return echantillonsParLecture; } // between readings
    const Colonnes& colonnes() const noexcept { return decoupe; }

private:
    void lire();

    struct Etat;
    std::unique_ptr<Etat> etat;
    double tauxEchantillonnage;
    int nbCanaux;
    Colonnes decoupe;
    std::vector<float> cretes, courtsTermes;
    std::vector<float> entrelace; // one reading's worth of frames, as libebur128 takes them
    int echantillonsParLecture;   // 100 ms
    int depuisLecture = 0;
    juce::int64 position = 0;
    double momentaneeMax = ResultatsReleves::rien, courtTermeMax = ResultatsReleves::rien;
};
}
