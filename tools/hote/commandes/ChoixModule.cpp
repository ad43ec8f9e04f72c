/*
 * Settles which plug-in module a command loads, trying its sources in a fixed order and stopping
 * at the first that answers. A path given on the line comes first, and the build's own module is
 * the last resort.
 */
#include "hote/commandes/ChoixModule.h"
#include "hote/fichiers/Executable.h"

#include "hote/hebergement/ModuleConstruit.h"

namespace hote
{
juce::Result choisirModule (const ArgumentsLus& a, juce::File& chemin)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // The table admits vst3 and lv2 alone, and gives vst3 when --format is not there.
    const auto format = formatNomme (a.valeur ("format")).value_or (Format::vst3);

    if (a.contient ("module"))
    {
        chemin = cwd.getChildFile (a.valeur ("module"));
        // Compared when --format was really given: without it format holds the vst3 default, and
        // an LV2 path given alone would be refused.
        if (a.contient ("format") && formatDuModule (chemin) != format)
            return juce::Result::fail ("--module " + chemin.getFileName() + " is not a module of the format --format names");
        return juce::Result::ok();
    }

    const bool vst3 = format == Format::vst3;
    // The variable wins without a look at whether its path exists, unlike the two installed places
    // tried next. A program in /usr/bin looks for /usr/lib/vst3/Orvane.vst3.
    if (const auto env = juce::SystemStats::getEnvironmentVariable (vst3 ? "ORVANE_VST3" : "ORVANE_LV2", {}); env.isNotEmpty())
        chemin = cwd.getChildFile (env);
    else if (const auto installe = executableCourant().getParentDirectory().getSiblingFile ("lib").getChildFile (
                 vst3 ? "vst3/Orvane.vst3" : "lv2/Orvane.lv2");
             installe.exists())
        chemin = installe;
    else if (const auto personnel = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                        .getChildFile (vst3 ? ".vst3/Orvane.vst3" : ".lv2/Orvane.lv2");
             executableCourant().getParentDirectory() == juce::File ("~/.local/bin") && personnel.exists())
        chemin = personnel; // installed for one user: the programs in ~/.local/bin, the modules where hosts look
    else
        chemin = juce::File (cheminModuleConstruit (format));
    return juce::Result::ok();
}
}
