#pragma once

#include "chef/Instances.h"

#include <map>

namespace chef
{
/** The numbering the user last saw, in `list` or the live view, kept between runs so that
    `set N` means the instance shown as N even when others have come or gone since. One file
    per user and base port, in $XDG_RUNTIME_DIR (or ~/.cache) under orvane-chef/. */
void memoriserNumeros (const std::vector<Instance>& instances);

/** Number to id, as last kept; empty when nothing was kept. */
std::map<int, juce::String> lireNumeros();
}
