#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace hote
{
/** A short stereo program that exercises a true-peak limiter once pushed: a kick and snare
    pattern, a bass line, noise and, in its second half, a sine at a quarter of the sample rate
    whose peaks fall between samples. Deterministic, so renders of it can be compared. */
juce::AudioBuffer<float> genererSignal (double tauxEchantillonnage, double secondes);
}
