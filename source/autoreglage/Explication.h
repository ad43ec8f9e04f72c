#pragma once

#include "autoreglage/Decision.h"

#include <juce_core/juce_core.h>

namespace mirelda::autoreglage
{
/** The one-line French summary of a decision, shown once its values are applied. */
juce::String expliquer (const Decision& d);
}
