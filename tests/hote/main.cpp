// Entry point of the tests that host the built module: JUCE's message manager must exist, and its
// loop must run for the module's notifications to arrive, as in a host. Live instances look for
// their leader on ports of this process's own.
#include "helpers/Reseau.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    useOwnTestPorts();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
