#pragma once

#include <juce_core/juce_core.h>

/** A UTF-8 literal as a juce::String: the expected texts carry accents, U+2212 and ellipses. */
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
