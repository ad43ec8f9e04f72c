// Test entry point: JUCE's message manager and desktop must exist for parameters, timers and
// processors, as they do in a host. Every processor starts a network member: it looks for its
// leader on ports of this process's own.
#include "helpers/Reseau.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    useOwnTestPorts();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
