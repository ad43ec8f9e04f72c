#pragma once

// Test signals with known loudness and peaks, for the auto-adjust tests and benchmark.
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace signaux
{
/** One stretch of a signal: a sine at a peak level in dBFS, lasting a number of seconds. */
struct Segment
{
    double secondes;
    double niveauDb;
};

/** A sine of frequence Hz in every channel, its peak level changing from segment to segment. */
juce::AudioBuffer<float> sinusParPaliers (int nbCanaux, double taux, double frequence, const std::vector<Segment>& segments);

/** Pink noise (independent per channel, fixed seed) scaled so that its RMS sits at rmsDb dBFS. */
juce::AudioBuffer<float> bruitRoseRms (int nbCanaux, double taux, double secondes, double rmsDb);

/** Gaussian white noise (independent per channel, fixed seed) with its RMS at rmsDb dBFS: as
    much power near the Nyquist frequency as anywhere. */
juce::AudioBuffer<float> bruitBlancGaussien (int nbCanaux, double taux, double secondes, double rmsDb);
}
