#pragma once

#include "signaux/Signaux.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The tests' signal as a JUCE buffer, channel for channel. */
inline juce::AudioBuffer<float> tampon (const Signal& s)
{
    juce::AudioBuffer<float> b ((int) s.size(), (int) s.front().size());
    for (int c = 0; c < b.getNumChannels(); ++c)
        b.copyFrom (c, 0, s[(size_t) c].data(), b.getNumSamples());
    return b;
}

/** A JUCE buffer as the tests' signal. */
inline Signal signalDe (const juce::AudioBuffer<float>& b)
{
    Signal s ((size_t) b.getNumChannels());
    for (int c = 0; c < b.getNumChannels(); ++c)
        s[(size_t) c].assign (b.getReadPointer (c), b.getReadPointer (c) + b.getNumSamples());
    return s;
}
