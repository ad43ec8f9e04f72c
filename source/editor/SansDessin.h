#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws no rotary slider: the knobs paint themselves and keep a slider inside only for its
    mouse handling and its link to the parameter. */
class SansDessin : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};

/** The one instance every knob of the process uses; it outlives them all. Built on first use
    rather than when the module loads, so that JUCE's own statics (its colour constants) exist
    before it does. */
SansDessin& sansDessin();
