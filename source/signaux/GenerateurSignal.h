#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace signaux
{
/** A stereo program that exercises a true-peak limiter once pushed: a kick and snare pattern, a
    bass line, noise and, in its second half, a sine at a quarter of the sample rate whose peaks
    fall between samples. Deterministic, so renders of it can be compared; made a block at a
    time, so an hour of it takes no more memory than a second. */
class GenerateurSignal
{
public:
    GenerateurSignal (double tauxEchantillonnage, double secondes);

    /** The next n samples (at most) of each channel; returns how many, 0 at the end. */
    int generer (float* gauche, float* droite, int n);

    juce::int64 getLongueur() const { return longueur; }

private:
    double taux, secondes;
    juce::int64 longueur, position = 0;
    juce::Random aleatoire;
};

/** The program whole, for a short one. */
juce::AudioBuffer<float> genererSignal (double tauxEchantillonnage, double secondes);
}
