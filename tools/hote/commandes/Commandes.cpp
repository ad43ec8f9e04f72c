/*
 * Builds the one table that says what the command line accepts: for each command, the function
 * that runs it, its help text, how many operands it takes and its options with their kinds, ranges
 * and defaults. The parser holds the line against this table, and the command then looks its
 * values up in ArgumentsLus by the long names spelled here. Those names are plain strings on both
 * sides, so renaming an option means changing its readers too; the compiler will not tell. The
 * table judges each option alone: rules between options, such as --gain against --target, are left
 * to code such as lireCible.
 */
#include "hote/commandes/Commandes.h"

#include "hote/fichiers/Taux.h"
#include "hote/masterisation/Profils.h"

#include "autoreglage/Decision.h"
#include "parametres/Definitions.h"

namespace hote
{
namespace
{
// Far above any host's block size, and small enough that a block's buffer stays a few hundred kB.
constexpr int blocMaximum = 65536;
// An hour: longer programs are no test of anything.
constexpr double secondesMaximum = 3600.0;

}

// The table is a function-local static: built on the first call, once even if threads race, and
// the same object is returned from then on. Whether an option has a default is part of its
// contract with its reader. depuisLaLigne reads block and dither without asking, so they need
// theirs; it tests bits, rate and bitrate with contient, and appliquerLivrable fills those from
// the profile only when the line leaves them out, so a default there could hide the omission.
// Likewise commandeSignal takes positionnels[0] directly, relying on its minimum of one operand:
// OUT alone gives 4 seconds at 48000 Hz.
const Programme& programmeHote()
{
    using mirelda::autoreglage::gainMax, mirelda::autoreglage::gainMin;
    // The range of --ceiling is taken from the plug-in's own parameter, so the two cannot drift
    // apart; ids::plafond must therefore name a defined parameter. lireCible later picks the
    // value: the profile's ceiling first, then creteMax of the loudness aimed at when there is a
    // profile and a loudness, then --ceiling over both, and last legale of this same definition
    // snaps the result to the parameter's step. With a loudness profile, --target -10 and
    // --ceiling -2, creteMax (-10) is computed, then -2 replaces it and is what gets snapped. The
    // bounds of --gain come from autoreglage's constants likewise.
    const auto& plafond = *definitionParametre (ids::plafond);
    // Declared once and listed under both info and render, so the two commands take the same words
    // and fall back on the same vst3. No other command lists it: analyse, tag, signal and editor
    // name it through sansModule instead, each with its reason for loading no module. A new
    // command must therefore choose one of the two, listing format and module together or setting
    // both aside; with neither, whoever types --format there would get no such reason. The two
    // words are the whole choice, so another format has to be added to this list before a line can
    // ask for it.
    const auto format = Option::parmi ("format", { "vst3", "lv2" }, "the module of that format this build made or installed beside this program")
                            .parDefaut ("vst3");
    // Has no default, unlike format: a line that leaves it out names no path. Being free text, it
    // is not held to a .vst3 or .lv2 ending by this declaration; for a render, choisirModule
    // settles it inside depuisLaLigne, and its failure comes back as the refusal's text. That call
    // comes after the target options are read and before the id=value settings are, so when one
    // line has a bad module and an unknown setting, the module is reported first. An entree,
    // plafond or delta setting given with a target, gain or profile is refused earlier still,
    // before the module is looked at.
    const auto module = Option::texte ("module", "PATH", "load this module instead: a .vst3 or a .lv2, by its extension");
    // The commands that run the plug-in's code in this process say so to whoever gives them a module.
    const auto sansModule = [] (const char* raison) { return std::vector<OptionEcartee> { { "module", raison }, { "format", raison } }; };

    // The options of render took French names first; those stay readable, for the scripts written with them.
    // clang-format off
    static const Programme programme { hote::programme, {
        { "info", commandeInfo,
          "prints what a host learns of the module: identity, layouts, parameters, latency, tail",
          {},
          { format, module } },
        { "render", commandeRendu,
          "runs IN (any audio file FFmpeg reads) through the module as a host would into OUT, or every IN into DIR with -o",
          { "IN OUT [id=value ...] | IN... -o DIR [id=value ...]", 1, Positionnels::sansLimite },
          { Option::texte ("output", "DIR", "the folder of a batch: each IN goes to DIR under its own name").alias ('o').autrefois ("sortie"),
            Option::entier ("jobs", "N", "files at once in a batch, one a core unless given", "a whole number", 1, 256).alias ('j'),
            Option::drapeau ("force", "overwrite what a run would write over (never an input)"),
            Option::drapeau ("resume", "in a batch, keep each output an earlier run of the same settings finished, and render the rest"),
            Option::drapeau ("recursive", "in a batch, a folder among the inputs (which stands for its audio files) stands for "
                                          "its sub-folders' too, the output folder mirroring its tree").alias ('r'),
            Option::nombre ("target", "LUFS", "bring the output to this integrated loudness, measured over the whole file",
                            "a loudness in LUFS", -70.0, 0.0)
                .autrefois ("cible"),
            Option::nombre ("ceiling", "dBTP", "the true-peak ceiling with a target or --gain, -1 or the profile's unless given",
                            "a ceiling in dBTP", plafond.debut, plafond.fin)
                .autrefois ("plafond"),
            Option::parmi ("profile", nomsDesProfils(),
                           "a delivery profile, its target, ceiling and deliverable, and the file's verdict against it: spotify, "
                           "apple-music, youtube, apple-podcasts, ebu-r128, atsc-a85, acx (streaming and apple: spotify and apple-music)")
                .nommee ("NAME")
                .autrefois ("preset"),
            Option::drapeau ("album", "one gain for every file, from the batch's loudness as a whole, so their levels keep"),
            Option::parmi ("album-rule", { "integrated", "loudest" },
                           "with --album, the loudness brought to the target: the album's integrated (its files' blocks "
                           "gated together) or its loudest file's (AES TD1008), the others as far below it as they were")
                .nommee ("RULE")
                .parDefaut ("integrated"),
            Option::nombre ("gain", "DB", "a fixed gain instead of a target: above 0 through Input, below 0 before the plug-in",
                            "a gain in dB", gainMin, gainMax),
            Option::texte ("report", "PATH", "a JSON report (in a batch: a folder of them, with resume.csv)").autrefois ("rapport"),
            Option::texte ("image", "PATH", "a PNG picture of the render (in a batch: a folder of them)"),
            Option::drapeau ("auto", "apply what one click on Auto sets, before the id=value settings"),
            Option::entier ("block", "N", "host block size in samples", "a whole number of samples", 1, blocMaximum).parDefaut ("512"),
            Option::entier ("bits", "B", "bit depth of a lossless OUT: 16, 24 or 32 (float) in WAV, RF64 and AIFF, 16 or 24 in FLAC "
                                         "and ALAC; unless given, the input's (16 or 24), or 24 from a float or lossy input",
                            "a whole number of bits", 16, 32),
            Option::parmi ("dither", { "tpdf", "shaped", "none" },
                           "how a 16 or 24-bit OUT is reduced from the plug-in's floats: tpdf (dither of 1 LSB), "
                           "shaped (the same, E-weighted, at 44.1 kHz only) or none (rounding alone)")
                .nommee ("MODE")
                .parDefaut ("tpdf"),
            Option::entier ("rate", "R", "convert IN to this sample rate before the plug-in (libsoxr, very high quality, "
                                         "linear phase), so that the ceiling holds at the rate delivered; IN's own unless given",
                            "a sample rate", (int) tauxMinimum, (int) tauxMaximum)
                .en ("Hz"),
            Option::drapeau ("dual-mono", "measure a mono IN as two speakers play it, its channel counted twice (3 dB louder "
                                          "than as one channel), for the target and the report; a stereo IN is measured as it is"),
            Option::drapeau ("no-tags", "write none of IN's tags on OUT (by default its texts, its cover where OUT's format "
                                        "takes one and a WAV's bext chunk go across, all but its loudness tags)"),
            Option::parmi ("tags", { "replaygain", "r128" },
                           "write OUT's loudness tags, measured on OUT as written: replaygain (ReplayGain 2.0, gains to -18 LUFS "
                           "and true peaks) or r128 (Opus's R128 gains to -23 LUFS, in Vorbis comments only); with --album, "
                           "the album's too")
                .nommee ("SCHEME"),
            Option::texte ("codec", "NAME", "the codec of OUT where its container takes more than one: .m4a aac (default) "
                                            "or alac, .ogg vorbis (default) or opus"),
            Option::texte ("bitrate", "RATE", "a lossy OUT's bit rate in kbit/s (mp3 320 CBR, aac 256, opus 160 by default), "
                                              "or a quality: mp3 v0 to v9 (LAME's VBR), vorbis q0 to q10 (q6 by default)"),
            Option::texte ("preview-codec", "LIST",
                           "hold OUT under the ceiling as each of these codecs decodes it too, as a platform will transcode "
                           "a lossless OUT (mp3, aac, opus or vorbis, a bit rate or quality as --bitrate takes: vorbis:q5,aac:256); "
                           "the ceiling comes down until all hold"),
            format,
            module,
            Option::drapeau ("request", "IN is the JSON request (- for standard input) that a batch hands the child "
                                        "rendering one of its files; refused elsewhere") },
          {},
          "parameter IDs and raw values: entree (dB), plafond (dBTP), caractere (%), douceur (%), delta (0 or 1),\n"
          "always with a decimal point; with --target, --profile or --gain the host sets entree and plafond" },
        { "analyse", commandeAnalyse,
          "prints IN's loudness, its true peak, and what Auto would set for it; with --profile, what a render of each IN "
          "would do and the verdict it would get, writing nothing",
          { "IN | IN... --profile NAME", 1, Positionnels::sansLimite },
          { Option::texte ("image", "FILE.png", "a picture of IN's peaks and short-term loudness over time"),
            Option::parmi ("profile", nomsDesProfils(), "the delivery profile to predict each file's render and verdict for")
                .nommee ("NAME")
                .autrefois ("preset"),
            Option::drapeau ("json", "with --profile, one JSON object per file and line on standard output, for scripts") },
          sansModule ("loads no module: it runs the plug-in's own code") },
        { "tag", commandeEtiquetage,
          "measures each FILE as the host reads it and writes its loudness tags in place, its audio untouched",
          { "FILE...", 1, Positionnels::sansLimite },
          { Option::parmi ("tags", { "replaygain", "r128" },
                           "the tags: replaygain (ReplayGain 2.0, gains to -18 LUFS and true peaks) or r128 (R128 gains to "
                           "-23 LUFS in Vorbis comments, an Opus file's header gain set to 0)")
                .nommee ("SCHEME")
                .parDefaut ("replaygain"),
            Option::drapeau ("album", "the files are one album: the album's gain and peak too"),
            Option::parmi ("album-rule", { "integrated", "loudest" },
                           "with --album, the album's loudness: its integrated (its files' blocks gated together) or its loudest file's")
                .nommee ("RULE")
                .parDefaut ("integrated") },
          sansModule ("loads no module: it measures the files as they are") },
        { "signal", commandeSignal,
          "writes a test program with inter-sample peaks into OUT, whose extension picks its format",
          { "OUT", 1, 1 },
          { Option::nombre ("seconds", "S", "its length in seconds", "a number of seconds", 0.0, secondesMaximum).auDessusDe (0.0).parDefaut ("4"),
            Option::nombre ("rate", "R", "its sample rate in Hz", "a sample rate", tauxMinimum, tauxMaximum).en ("Hz").parDefaut ("48000") },
          sansModule ("loads no module: it writes a program of its own") },
        { "editor", commandeEditeur,
          "pictures the plug-in's editor at work on IN (by default on the signal program) into a PNG",
          { "OUT.png [IN]", 1, 2 },
          { Option::drapeau ("light", "the light look (default dark)"),
            Option::entier ("scale", "N", "pixels per point", "a whole number", 1, 4).parDefaut ("1") },
          sansModule ("loads no module: it runs the plug-in's own code") },
    } };
    // clang-format on
    return programme;
}
}
