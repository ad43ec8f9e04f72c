#pragma once

#include <juce_core/juce_core.h>

namespace hote
{
/** The sample rates the host's commands work at, those hosts run plug-ins at. */
inline constexpr double tauxMinimum = 8000.0, tauxMaximum = 384000.0;
inline bool tauxAccepte (double taux) { return taux >= tauxMinimum && taux <= tauxMaximum; }
/** Those rates, for messages: "8000 to 384000 Hz". */
inline juce::String tauxAcceptes() { return juce::String ((int) tauxMinimum) + " to " + juce::String ((int) tauxMaximum) + " Hz"; }
}
