#pragma once

#include "hote/commandes/LigneCommande.h"

namespace hote
{
/** The module to load: --module's path, whose extension tells its format; else the module of the
    format --format names (VST3 by default) from the variable ORVANE_VST3 or ORVANE_LV2, installed
    beside this program (PREFIX/lib/vst3 or PREFIX/lib/lv2 for PREFIX/bin/orvane-hote), installed
    for this user (~/.vst3 or ~/.lv2 for ~/.local/bin/orvane-hote), or made by this build. Fails on a --format that --module's is not. */
juce::Result choisirModule (const ArgumentsLus& a, juce::File& chemin);
}
