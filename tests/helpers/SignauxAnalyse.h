#pragma once

// The independent loudness reference (libebur128), for the auto-adjust tests and benchmark.
#include <juce_audio_basics/juce_audio_basics.h>

namespace signaux
{
/** Integrated loudness measured by libebur128 (channels 0 and 1 counted as left and right):
    minus infinity when its gates leave nothing. */
double sonieReference (const juce::AudioBuffer<float>& tampon, double taux);
}
