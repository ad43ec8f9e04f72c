// orvane-chef: a leader for the Orvane instances running on this machine. `orvane-chef --help`
// lists its commands; chef/Arguments.cpp declares them and what each takes.
#include "chef/Arguments.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // The message loop the leader's records live on; no window is ever opened.
    juce::ScopedJuceInitialiser_GUI juce;
    return outils::executerLigne (chef::programmeChef(), argc, argv);
}
