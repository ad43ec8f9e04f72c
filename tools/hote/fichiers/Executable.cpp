/*
 * Resolves the running program's path through /proc, with JUCE's own answer as the fallback.
 */
#include "hote/fichiers/Executable.h"

#include <climits>
#include <unistd.h>

namespace hote
{
juce::File executableCourant()
{
    char chemin[PATH_MAX];
    const auto n = ::readlink ("/proc/self/exe", chemin, sizeof (chemin) - 1);
    if (n <= 0)
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // readlink writes no terminating zero, so n bounds the text.
    return juce::File (juce::String::fromUTF8 (chemin, (int) n));
}
}
