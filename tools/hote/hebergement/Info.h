#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace hote
{
/** Prints what a host learns of the module: its factory's identity, the effect's buses and the
    layouts it accepts or refuses, its parameters as the host sees them, latency, tail and programs. */
juce::Result ecrireInfo (const juce::File& module, std::ostream& sortie);
}
