#pragma once

#include <juce_core/juce_core.h>

namespace outils
{
/** The tools' exit codes, apart for a script to tell them: all done; a failure at work (nothing
    written under a final name for what failed); a command line refused before any work; a result
    written that is not what was asked (a loudness target not reached, an input that ends before
    its header says); stopped by an interruption (SIGINT or SIGTERM). */
inline constexpr int codeReussi = 0, codeEchec = 1, codeRefus = 2, codeNonConforme = 3, codeInterrompu = 130;

/** Prints `message` as the tool's one line on standard error (ecrireErreur); returns codeRefus. */
int refuser (const juce::String& message);

/** Prints `message` as the tool's one line on standard error (ecrireErreur); returns codeEchec. */
int echouer (const juce::String& message);
}
