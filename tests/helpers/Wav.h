#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes a WAV file (32-bit float by default). */
bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& signal, double taux, int bits = 32);
