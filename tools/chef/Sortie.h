#pragma once

#include <juce_core/juce_core.h>

namespace chef
{
/** Prints `message` as the tool's one line on standard error; returns the failure exit code. */
int echec (const juce::String& message);

/** Prints `message` on standard error as a note that does not stop the command. */
void remarque (const juce::String& message);

/** `texte` with its control characters shown as '?': names come from any local process, and an
    escape sequence in a track name must not drive the terminal. Newlines are kept. */
juce::String lisible (const juce::String& texte);
}
