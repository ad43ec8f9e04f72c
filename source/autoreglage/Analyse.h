#pragma once

#include "autoreglage/Resultat.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelda::autoreglage
{
/** The auto-adjust: measures the capture (1 or 2 channels at sample rate taux), simulates the
    engine over it and returns the settings that bring it to −10 LUFS with at most 8 dB of peaks
    removed, with their summary, or the reason for a refusal. Keeps nothing between calls, so it
    may run on any thread; throws only when memory runs out. */
Resultat analyser (const juce::AudioBuffer<float>& capture, double taux);
}
