#pragma once

#include "commun/Messages.h"
#include "commun/Octets.h"

#include <juce_core/juce_core.h>

namespace chef
{
// Names come from any local process: an escape sequence in a track name must not drive the
// terminal: the tools' one writer of lines shows their control characters as \xNN.
using outils::lisible;

/** Prints `message` as the tool's one line on standard error; returns the failure exit code. */
int echec (const juce::String& message);
}
