#pragma once

#include <juce_core/juce_core.h>

namespace hote
{
/** Silences FFmpeg's own log, which would print on standard error (a warning a frame, many lines
    a file): the host says once, in its words, what came of a file. Once for the process, from
    any thread. */
void taireFFmpeg();

/** An FFmpeg error code in words, in lower case ("invalid data found when processing input"). */
juce::String texteErreurAv (int code);
}
