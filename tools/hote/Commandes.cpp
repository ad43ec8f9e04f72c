/*
 * Holds the one table from which the command line is parsed, checked, documented and dispatched.
 * lireLigne matches words against its entries, usage prints its texts, and lancer calls the
 * function an entry names with the arguments read. A new option therefore needs its entry here
 * before a command can ask for it by name.
 */
#include "hote/Commandes.h"

namespace hote
{
// The table is built at the first call and shared by the later ones.
const std::vector<Commande>& commandesHote()
{
    // Declared once for info and render, so both read and describe it alike. When the option is
    // left out, ArgumentsLus::valeur returns the default, "vst3", and usage shows it in brackets.
    const Option format { "format", "vst3|lv2", "the module of that format this build made or installed beside this program", "vst3" };
    // It has no default: valeur gives an empty string when it is absent, and contient tells that
    // from an empty value given on purpose.
    const Option module { "module", "PATH", "load this module instead: a .vst3 or a .lv2, by its extension" };
    // The commands that run the plug-in's code in this process say so to whoever gives them a module.
    const auto sansModule = [] (const char* raison) { return std::vector<OptionEcartee> { { "module", raison }, { "format", raison } }; };

    // Static because what is parsed points back into it: LigneLue keeps a pointer to its command
    // and ArgumentsLus looks up defaults there. An entry gives the name, function, summary,
    // positional words with their least and greatest count, options, options turned down with a
    // reason, and notes. In an option, a null second field makes a switch without a value. Thus {
    // "OUT.png [IN]", 1, 2 } accepts one or two words, and "seconds" with "4" reaches
    // commandeSignal as the text 4 when it is not given.
    static const std::vector<Commande> commandes {
        { "info", commandeInfo,
          "prints what a host learns of the module: identity, layouts, parameters, latency, tail",
          {},
          { format, module } },
        { "render", commandeRendu,
          "runs IN (WAV, FLAC or AIFF) through the module as a host would into OUT, or every IN into DIR with -o",
          { "IN OUT [id=value ...] | IN... -o DIR [id=value ...]", 1, Positionnels::sansLimite },
          { { "sortie", "DIR", "the folder of a batch: each IN goes to DIR under its own name", nullptr, 'o' },
            { "jobs", "N", "files at once in a batch (default: one a core)", nullptr, 'j' },
            { "force", nullptr, "overwrite what a run would write over (never an input)" },
            { "resume", nullptr, "in a batch, keep each output an earlier run of the same settings finished, and render the rest" },
            { "cible", "LUFS", "bring the output to this integrated loudness, measured over the whole file" },
            { "plafond", "dBTP", "the true-peak ceiling with a target or --gain (default -1, or the preset's)" },
            { "preset", "NAME", "a delivery target: streaming (-14 LUFS, -1 dBTP), apple (-16, -1), ebu-r128 (-23, -1), atsc-a85 (-24, -2)" },
            { "album", nullptr, "one gain for every file, from the batch's loudness as a whole, so their levels keep" },
            { "gain", "DB", "a fixed gain instead of a target: above 0 through Input, below 0 before the plug-in" },
            { "rapport", "PATH", "a JSON report (in a batch: a folder of them, with resume.csv)" },
            { "image", "PATH", "a PNG picture of the render (in a batch: a folder of them)" },
            { "auto", nullptr, "apply what one click on Auto sets, before the id=value settings" },
            { "block", "N", "host block size in samples", "512" },
            { "bits", "B", "bit depth of OUT (default 32-bit float where its format has it, else 24)" },
            format,
            module },
          {},
          "parameter IDs and raw values: entree (dB), plafond (dBTP), caractere (%), douceur (%), delta (0 or 1),\n"
          "always with a decimal point; with --cible, --preset or --gain the host sets entree and plafond" },
        { "analyse", commandeAnalyse,
          "prints IN's loudness, its true peak, and what Auto would set for it",
          { "IN", 1, 1 },
          { { "image", "FILE.png", "a picture of IN's peaks and short-term loudness over time" } },
          sansModule ("loads no module: it runs the plug-in's own code") },
        { "signal", commandeSignal,
          "writes a test program with inter-sample peaks into OUT, whose extension picks its format",
          { "OUT", 1, 1 },
          { { "seconds", "S", "its length in seconds", "4" },
            { "rate", "R", "its sample rate in Hz", "48000" } },
          sansModule ("loads no module: it writes a program of its own") },
        { "editor", commandeEditeur,
          "pictures the plug-in's editor at work on IN (by default on the signal program) into a PNG",
          { "OUT.png [IN]", 1, 2 },
          { { "light", nullptr, "the light look (default dark)" },
            { "scale", "N", "pixels per point, from 1 to 4", "1" } },
          sansModule ("loads no module: it runs the plug-in's own code") },
    };
    // Callers may keep pointers to entries, as the vector is const and lasts until the program
    // ends.
    return commandes;
}
}
