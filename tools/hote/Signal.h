#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace hote
{
/** The sample rates the host's commands work at, those hosts run plug-ins at. */
inline constexpr double tauxMinimum = 8000.0, tauxMaximum = 384000.0;
inline bool tauxAccepte (double taux) { return taux >= tauxMinimum && taux <= tauxMaximum; }

/** A short stereo program that exercises a true-peak limiter once pushed: a kick and snare
    pattern, a bass line, noise and, in its second half, a sine at a quarter of the sample rate
    whose peaks fall between samples. Deterministic, so renders of it can be compared. */
juce::AudioBuffer<float> genererSignal (double tauxEchantillonnage, double secondes);
}
