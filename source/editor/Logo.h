#pragma once

#include <juce_graphics/juce_graphics.h>

/** The word-mark's outlines as SVG path data, in font units: baseline at y = 0, spanning x 39
    to 3421 and y −816 to 165. */
extern const char* const donneesCheminNom;

/** The bar-graph icon (bars clipped flat under a rounded ceiling bar), in a 100 × 100 design
    box, and the word-mark; built once and shared by every editor of the process. */
const juce::Path& cheminIcone();
const juce::Path& cheminNom();

/** Paints the logo at size s: the icon starts at (ax, ay) and is centred on ay, the word-mark
    follows with its baseline s/2 below ay. Returns the area covered. */
juce::Rectangle<float> dessinerLogo (juce::Graphics& g, float ax, float ay, float s, juce::Colour couleurTexte, float opacite,
                                     juce::Colour couleurA, juce::Colour couleurB);
