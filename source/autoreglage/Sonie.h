#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace mirelda::autoreglage
{
/** An integrated loudness reading. */
struct SonieIntegree
{
    bool valide = false;                                        // at least one block, finite value
    double lufs = -std::numeric_limits<double>::infinity();
};

/** Integrated loudness (ITU-R BS.1770, both gates) of channels 0 and 1 of the buffer, or of
    channel 0 alone when it has one; both channels weigh 1. A rate of 0 or less counts as 48 kHz.
    Whole rates are first resampled to the nearest of 12, 24, 48, 96 or 192 kHz, but a rate of
    48 kHz or less never to a lower one (16 kHz goes to 24 kHz, 32 kHz to 48 kHz). */
SonieIntegree mesurer (const juce::AudioBuffer<float>& tampon, double taux);
}
