#pragma once

#include "hote/fichiers/Lecture.h"

#include "autoreglage/Simulation.h"
#include "engine/Reglages.h"

#include <functional>

namespace hote
{
/** The engine over a whole file at total gains (see repartir), as the render will run it: the file
    is read again for each gain, a block at a time, so a file of any length takes the same memory. */
class SimulationFichier
{
public:
    /** `autres`: the settings other than the gain (ceiling, balance, softness); `taux`: the rate
        the file is converted to first (see Lecture::ouvrir); `doubleMono`: a mono file's
        loudness, its own and its outputs', counted as two speakers play it (see compteDouble). */
    juce::Result ouvrir (const juce::File& fichier, const Reglages& autres, std::optional<int> taux = std::nullopt, bool doubleMono = false);

    /** The same over a reading the caller owns and keeps open (the render's, so that every pass
        over the file is checked against the first; see Lecture). */
    void ouvrir (Lecture& lecture, const Reglages& autres, bool doubleMono = false);

    /** Why a pass could not read the file through (see Lecture::getEchec); ok otherwise. */
    juce::Result getEchec() const { return lecture->getEchec(); }
    /** Samples the file holds, once a pass has read it through. */
    juce::int64 getLongueurLue() const { return lecture->getPosition(); }

    /** The loudness blocks of the file itself, as the plug-in would hear it (see CompteurSonie). */
    std::vector<double> blocsEntree();

    /** The engine's outcome at that total gain; a gain asked for again (to the thousandth) is
        not rerun. */
    mirelda::autoreglage::Simulation simuler (double gain);

    /** Told how far through the file each pass is, 0..1. */
    std::function<void (double)> surAvance;

private:
    int lireEtDire (float* const* canaux, int n, float facteur);
    bool deuxFois() const;

    Lecture propre;
    Lecture* lecture = &propre;
    Reglages autres;
    bool doubleMono = false;
    mirelda::autoreglage::MemoSimulations memo;
};
}
