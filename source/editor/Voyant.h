#pragma once

#include <juce_graphics/juce_graphics.h>

/** A panel lamp of radius r centred on `centre`: a dark bezel, a lens lit from dark (niveau 0)
    to `couleur` (niveau 1) with a glow around it when lit, and a specular highlight. */
void dessinerVoyant (juce::Graphics& g, juce::Point<float> centre, float r, juce::Colour couleur, float niveau);
