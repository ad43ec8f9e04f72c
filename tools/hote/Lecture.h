#pragma once

#include "autoreglage/Simulation.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace hote
{
/** What comes next of a stream, as the engine's simulations read it (see SourceFlux). */
using Source = mirelda::autoreglage::SourceFlux;

/** Sees audio go by, block after block: its channels' next n samples. */
using SurBloc = std::function<void (const float* const* canaux, int nbCanaux, int n)>;

/** Reads an audio file from its start, a block at a time, as the plug-in hears it: a non-finite
    sample reads as silence. A file of any length takes the same memory. */
class Lecture
{
public:
    /** Opens a mono or stereo file at a rate the host works at; fails with one clear message. */
    juce::Result ouvrir (const juce::File& fichier);

    /** Gives the next n samples (at most) of each channel into canaux; returns how many, 0 at the
        end. `facteur` scales them, as a gain before the plug-in would. */
    int lire (float* const* canaux, int n, float facteur = 1.0f);

    /** Back to the first sample. */
    void rembobiner() { position = 0; }

    /** The file from where it stands, as a source; `enBoucle`: starting again at each end. */
    Source commeSource (bool enBoucle = false);

    int getNbCanaux() const { return nbCanaux; }
    double getTaux() const { return taux; }
    juce::int64 getLongueur() const { return longueur; }
    /** How far through the file the reading is, 0..1. */
    double getAvance() const { return (double) position / (double) std::max<juce::int64> (1, longueur); }

private:
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    int nbCanaux = 0;
    double taux = 0.0;
    juce::int64 longueur = 0, position = 0;
};
}
