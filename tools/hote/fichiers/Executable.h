#pragma once

#include <juce_core/juce_core.h>

namespace hote
{
/** This running program's file, as the kernel knows it. JUCE's currentExecutableFile is argv[0]
    taken against the current folder, which names nothing when the program was found through
    PATH ("orvane-hote" typed in another folder): the installed host would then miss the modules
    installed beside it, and a batch could not start its children. */
juce::File executableCourant();
}
