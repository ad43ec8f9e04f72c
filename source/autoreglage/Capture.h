#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelda::autoreglage
{
/** How much of the playing audio the auto-adjust listens to. */
inline constexpr double secondesCapture = 6.0;

/** Capacity in samples of a capture at this rate: six seconds, rounded up. */
int capaciteCapture (double tauxEchantillonnage) noexcept;

/** Appends a block of raw input to a capture at `position`, unless the block is silence (its
    largest absolute sample below 0.001, -60 dBFS: a stopped transport or a pause, which would
    only dilute the loudness measured). Writes as much as fits; a mono block fills every channel
    of the capture. Non-finite samples are captured as silence, as the engine hears them.
    Returns the number of samples written. Real-time safe. */
int ajouterBloc (juce::AudioBuffer<float>& capture, int position, const juce::AudioBuffer<float>& bloc) noexcept;
}
