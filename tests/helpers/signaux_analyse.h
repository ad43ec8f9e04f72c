#pragma once

// Test signals with known loudness and peaks, and the independent loudness reference
// (libebur128), for the auto-adjust tests and benchmark.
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
juce::AudioBuffer<float> sinus (int nbCanaux, double taux, double frequence, const std::vector<Segment>& segments);

/** Pink noise (independent per channel, fixed seed) scaled so that its RMS sits at rmsDb dBFS. */
juce::AudioBuffer<float> bruitRose (int nbCanaux, double taux, double secondes, double rmsDb);

/** Gaussian white noise (independent per channel, fixed seed) with its RMS at rmsDb dBFS: as
    much power near the Nyquist frequency as anywhere. */
juce::AudioBuffer<float> bruitBlanc (int nbCanaux, double taux, double secondes, double rmsDb);

/** Integrated loudness measured by libebur128 (channels 0 and 1 counted as left and right):
    minus infinity when its gates leave nothing. */
double sonieReference (const juce::AudioBuffer<float>& tampon, double taux);
}
