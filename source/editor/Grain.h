#pragma once

#include <juce_graphics/juce_graphics.h>

/** The faceplate's brushed-metal grain over `plaque`: one faint light or dark line per pixel row,
    the same on every paint. */
void dessinerGrain (juce::Graphics& g, juce::Rectangle<float> plaque);
