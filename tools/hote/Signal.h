#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace hote
{
/** A short stereo program that exercises a true-peak limiter: a kick and snare pattern, a bass
    line, noise and a sine near a quarter of the sample rate whose peaks fall between samples,
    reaching full scale. Deterministic, so renders of it can be compared. */
juce::AudioBuffer<float> genererSignal (double tauxEchantillonnage, double secondes);
}
