#pragma once

#include <juce_graphics/juce_graphics.h>

/** The recessed dark window behind a meter panel: a light rim just below its edge, the screen,
    and a dark inner outline. */
void dessinerEcran (juce::Graphics& g, juce::Rectangle<float> zone);
