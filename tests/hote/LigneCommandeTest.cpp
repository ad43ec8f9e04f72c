// The headless host's command line: what it refuses before any work, where its help goes, and
// the forms its table reads.
#include "Construits.h"
#include "Fichiers.h"
#include "hote/commandes/Commandes.h"
#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (LigneCommandeHote, badArgumentsAreRefusedWithOneLineAndExitCodeTwoBeforeAnyWork)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (48000.0, 0.1), 48000.0));
    const auto entree = d ("entree.wav").getFullPathName();
    const auto chemin = [&d] (const char* nom) { return d (nom).getFullPathName(); };
    const auto module = moduleConstruit().getFullPathName();
    // What a batch refuses to write over, or twice: an output already there, and an input of the
    // same name as the first in another folder.
    ASSERT_TRUE (d ("fait").createDirectory() && d ("autre").createDirectory());
    ASSERT_TRUE (d ("entree.wav").copyFileTo (d ("fait/entree.wav")) && d ("entree.wav").copyFileTo (d ("autre/entree.wav")));
    ASSERT_TRUE (d ("fait/r.json").replaceWithText ("{}"));
    // The input itself by other paths: a hard link, a folder holding one, a link to its folder.
    ASSERT_TRUE (d ("liens").createDirectory());
    ASSERT_EQ (::link (entree.toRawUTF8(), d ("lien.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::link (entree.toRawUTF8(), d ("liens/entree.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (d.dossier.createSymbolicLink (d ("miroir"), false));
    const auto dejaLa = d.dossier.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);

    struct Cas
    {
        juce::StringArray arguments;
        juce::String extrait;
        bool usageSuit = false; // the general usage follows the line
    };
    const Cas cas[] = {
        { {}, "no command given", true },
        { { "rendre", entree, chemin ("sortie.wav") }, "unknown command 'rendre'; did you mean 'render'?", true },
        { { "signal", chemin ("sortie.wav"), "--sceonds", "2" }, "unknown option --sceonds for signal; did you mean --seconds?" },
        { { "render", entree, chemin ("sortie.wav"), "--blokc=64" }, "unknown option --blokc for render; did you mean --block?" },
        { { "signal", chemin ("sortie.wav"), "--auto" }, "unknown option --auto for signal" },
        { { "analyse", entree, "--module", module }, "analyse loads no module: it runs the plug-in's own code; --module is not an option of analyse" },
        { { "editor", chemin ("sortie.png"), "--module", module }, "editor loads no module" },
        { { "signal", chemin ("sortie.wav"), "--module", module }, "signal loads no module" },
        { { "analyse", entree, "--format=lv2" }, "--format is not an option of analyse" },
        { { "signal", chemin ("sortie.wav"), "--seconds" }, "--seconds needs a value" },
        { { "render", entree, chemin ("sortie.wav"), "--block", "64", "--block=128" }, "--block is given twice" },
        { { "editor", chemin ("sortie.png"), "--light=yes" }, "--light takes no value" },
        { { "render", entree }, "render takes IN OUT with settings as id=value, or IN... -o DIR for a batch; got 1 file" },
        { { "editor", chemin ("sortie.png"), entree, "encore" }, "unexpected argument 'encore': editor takes OUT.png [IN]" },
        { { "info", "extra" }, "unexpected argument 'extra'" },
        { { "render", entree, chemin ("sortie.mid") }, "cannot write sortie.mid: the output's extension picks its format, one of .wav, .bwf, .rf64, .aif, .aiff, .flac, .mp3, .m4a, .opus or .ogg" },
        { { "signal", chemin ("sortie") }, "cannot write sortie:" },
        { { "render", entree, chemin ("sortie.wav"), "--bits", "12" }, "--bits needs a whole number of bits from 16 to 32, got \"12\"" },
        { { "render", entree, chemin ("sortie.wav"), "--dither", "triangular" }, "--dither must be tpdf, shaped or none, got \"triangular\"" },
        { { "render", entree, chemin ("sortie.FLAC"), "--bits=32" }, "--bits 32: .flac takes 16 or 24" },
        { { "render", entree, chemin ("sortie.wav"), "--bits", "24bit" }, "--bits needs a whole number" },
        { { "render", entree, chemin ("sortie.wav"), "--block", "1e3" }, "--block needs a whole number of samples from 1 to 65536" },
        { { "render", entree, chemin ("sortie.wav"), "--format", "vst4" }, "--format must be vst3 or lv2" },
        { { "render", entree, chemin ("sortie.wav"), "--auto", "entree" }, "with settings as id=value, or IN... -o DIR for a batch; got 3 files" },
        { { "editor", chemin ("sortie.jpg") }, "editor writes a PNG: sortie.jpg does not end in .png" },
        { { "editor", chemin ("sortie.png"), "--scale", "2.0" }, "--scale needs a whole number from 1 to 4" },
        { { "signal", chemin ("sortie.wav"), "--seconds", "2x" }, "--seconds needs a number of seconds above 0 and at most 3600, got \"2x\"" },
        { { "signal", chemin ("sortie.wav"), "--rate", "44100,0" }, "--rate needs a sample rate from 8000 to 384000 Hz" },
        { { "render", entree, chemin ("sortie.mp3"), "--target", "-14", "--profile", "acx" }, "--profile acx aims at an RMS of its own, not a loudness: drop --target" },
        { { "render", entree, chemin ("sortie.wav"), "--ceiling", "-1" }, "--ceiling goes with --target, --profile or --gain" },
        { { "render", entree, chemin ("sortie.wav"), "--profile", "tidal" }, "--profile must be spotify, apple-music, youtube, apple-podcasts, ebu-r128, atsc-a85, acx, streaming or apple, got \"tidal\"" },
        { { "render", entree, chemin ("sortie.wav"), "--preset", "tidal" }, "--preset must be spotify, apple-music" },
        { { "render", entree, chemin ("sortie.wav"), "--profile", "acx", "entree=3" }, "entree=3: with a target or a gain the host sets entree and plafond" },
        { { "render", entree, "-o", chemin ("lot"), "--album", "--profile", "acx" }, "--album needs a loudness target (--target or a --profile in LUFS)" },
        { { "render", entree, chemin ("sortie.wav"), "--preset", "streamin" }, "got \"streamin\"; did you mean streaming?" },
        { { "render", entree, chemin ("sortie.wav"), "--target", "-14", "--album" }, "--album is for a batch (-o DIR)" },
        { { "render", entree, "-o", chemin ("lot"), "--album" }, "--album needs a loudness target (--target or a --profile in LUFS)" },
        { { "render", entree, "-o", chemin ("lot"), "--album", "--target", "-14", "--gain", "3" }, "--album needs a loudness target (--target or a --profile in LUFS), and chooses the gain itself" },
        { { "render", entree, chemin ("sortie.wav"), "--gain", "3", "--target", "-14" }, "give --gain or a target, not both" },
        { { "render", entree, chemin ("sortie.wav"), "--auto", "--target", "-14" }, "--auto sets the gain as the plug-in's Auto would" },
        { { "render", entree, chemin ("sortie.wav"), "--target", "-14", "entree=3" }, "entree=3: with a target or a gain the host sets entree and plafond" },
        { { "render", entree, chemin ("sortie.wav"), "--preset", "apple", "plafond=-2" }, "plafond=-2: with a target or a gain the host sets entree and plafond, and delta has no loudness to aim at; use --ceiling" },
        { { "render", entree, chemin ("sortie.wav"), "--jobs", "2" }, "--jobs is for a batch (-o DIR)" },
        { { "analyse", entree, entree }, "analyse takes one IN, or many with --profile NAME" },
        { { "analyse", entree, "--json" }, "--json prints each file's prediction for a profile: give --profile NAME" },
        { { "analyse", entree, "--profile", "acx", "--image", chemin ("a.png") }, "--image pictures one file's analysis; drop it with --profile" },
        { { "render", entree, "-o", chemin ("lot"), "-j", "0" }, "--jobs needs a whole number from 1 to 256, got \"0\"" },
        { { "render", entree, chemin ("sortie.wav"), "--target", "-80" }, "--target needs a loudness in LUFS from -70 to 0, got \"-80\"" },
        // The names the options were released under still read, and a refusal says the name typed.
        { { "render", entree, chemin ("sortie.wav"), "--cible", "-80" }, "--cible needs a loudness in LUFS from -70 to 0, got \"-80\"" },
        { { "render", entree, chemin ("sortie.wav"), "--plafond=-7", "--gain", "3" }, "--plafond needs a ceiling in dBTP from -6 to 0, got \"-7\"" },
        { { "render", entree, chemin ("sortie.wav"), "--target", "-14", "--cible", "-12" }, "--cible is given twice (as --target and --cible)" },
        { { "render", entree, chemin ("sortie.wav"), "--gain", "25" }, "--gain needs a gain in dB from -60 to 24, got \"25\"" },
        { { "render", entree, chemin ("sortie.wav"), "--ceilng", "-2" }, "unknown option --ceilng for render; did you mean --ceiling?" },
        { { "render", entree, chemin ("sortie.wav"), "--raport", "r.json" }, "unknown option --raport for render; did you mean --report?" },
        { { "render", entree, chemin ("sortie.wav"), "--plafnod", "-2" }, "unknown option --plafnod for render; did you mean --plafond?" },
        { { "render", entree, chemin ("sortie.wav"), "--gain", "3", "-q", "--verbose" }, "give -q or --verbose, not both" },
        { { "render", entree, chemin ("sortie.wav"), "--target", "-14", "--report", chemin ("x.txt") }, "--report writes JSON: x.txt does not end in .json" },
        { { "render", entree, chemin ("autre/entree.wav"), "-o", chemin ("lot") },
          d.dossier.getFileName() + "/entree.wav and autre/entree.wav would both go to one output, " + chemin ("lot/entree.wav") },
        // Never over the input, whatever path leads to it, even with --force; before what is there.
        { { "render", entree, entree }, entree + " is the input: a render never writes over its input, not even with --force" },
        { { "render", entree, d.dossier.getFullPathName() + "/./entree.wav", "--force" }, "is the input: a render never writes over its input" },
        { { "render", entree, chemin ("lien.wav"), "--force" }, chemin ("lien.wav") + " is the input: a render never writes over its input" },
        { { "render", entree, "-o", d.dossier.getFullPathName() }, entree + " is the input " + entree + ": a render never writes over an input, not even with --force" },
        { { "render", entree, "-o", chemin ("miroir"), "--force" }, chemin ("miroir/entree.wav") + " is the input " + entree },
        { { "render", entree, "-o", chemin ("liens"), "--force", "--gain", "-3" }, chemin ("liens/entree.wav") + " is the input " + entree },
        { { "render", entree, chemin ("fait/entree.wav") }, chemin ("fait/entree.wav") + " is already there; --force writes over it" },
        { { "render", entree, chemin ("sortie.wav"), "--report", chemin ("fait/r.json") }, chemin ("fait/r.json") + " is already there; --force writes over it" },
        { { "render", entree, chemin ("sortie.wav"), "--resume" }, "--resume is for a batch (-o DIR)" },
        { { "render", entree, "-o", chemin ("lot"), "--target", "-14", "--album-rule", "loudest" }, "--album-rule goes with --album" },
        { { "render", entree, "-o", chemin ("lot"), "--target", "-14", "--album", "--album-rule", "peak" }, "--album-rule must be integrated or loudest" },
        { { "render", entree, chemin ("sortie.m4a"), "--target", "-14", "--tags", "r128" }, "--tags r128: sortie.m4a: R128 gains go in Vorbis comments" },
        { { "render", entree, "-o", chemin ("lot"), "--tags", "r128" }, "--tags r128: entree.wav: R128 gains go in Vorbis comments" },
        { { "render", entree, chemin ("sortie.wav"), "--tags", "ebu" }, "--tags must be replaygain or r128" },
        { { "tag", "--tags", "replaygain", chemin ("absent.flac") }, "cannot tag " + chemin ("absent.flac") + ": No such file or directory" },
        { { "render", entree, "--output", chemin ("lot"), "--report", chemin ("r.json") },
          "--report r.json: a batch writes one file for each input into a folder; give the folder's name, not a file's" },
        { { "render", entree, "--sortie", chemin ("lot"), "--rapport", chemin ("r.json") }, "--report r.json: a batch writes one file" },
        { { "render", entree, "-o", chemin ("lot"), "--image", chemin ("i.png") }, "--image i.png: a batch writes one file for each input into a folder" },
        { { "render", entree, "-o", chemin ("fait"), "--gain", "-3" }, chemin ("fait/entree.wav") + " already there; --force writes over them" },
    };
    for (const auto& c : cas)
    {
        const auto ligne = c.arguments.joinIntoString (" ");
        juce::String erreurs;
        EXPECT_EQ (executerHote (c.arguments, erreurs, Flux::erreurs), 2) << ligne << "\n"
                                                                          << erreurs;
        const auto lignes = juce::StringArray::fromLines (erreurs.trimEnd());
        EXPECT_TRUE (lignes[0].startsWith ("orvane-hote: ")) << ligne << "\n"
                                                             << erreurs;
        EXPECT_TRUE (lignes[0].contains (c.extrait)) << ligne << "\nexpected \"" << c.extrait << "\", got: " << erreurs;
        if (c.usageSuit)
            EXPECT_TRUE (lignes[1].startsWith ("usage: orvane-hote")) << ligne << "\n"
                                                                      << erreurs;
        else
            EXPECT_EQ (lignes.size(), 1) << ligne << "\none line expected, got: " << erreurs;
        for (const auto& f : d.dossier.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            if (f != d ("entree.wav") && ! dejaLa.contains (f))
            {
                ADD_FAILURE() << ligne << ": " << f.getRelativePathFrom (d.dossier) << " was written";
                f.deleteRecursively();
            }
    }
}

TEST (LigneCommandeHote, helpAndVersionGoToStandardOutputWithExitCodeZero)
{
    Dossier d;
    struct Cas
    {
        juce::StringArray arguments;
        juce::String extrait;
    };
    const Cas cas[] = {
        { { "--help" }, "usage: orvane-hote COMMAND" },
        { { "-h" }, "usage: orvane-hote COMMAND" },
        { { "-q", "--help" }, "usage: orvane-hote COMMAND" },
        { { "help" }, "usage: orvane-hote COMMAND" },
        { { "help", "editor" }, "usage: orvane-hote editor OUT.png [IN]" },
        { { "render", "--help" }, "  -h, --help " },
        { { "render", "--help" }, "      --block N             host block size in samples (from 1 to 65536; default 512)\n" },
        { { "render", "--help" }, "  -o, --output DIR          the folder of a batch: each IN goes to DIR under its own name (also --sortie)\n" },
        // Help wins over the rest of the line, and nothing is written.
        { { "signal", d ("sortie.wav").getFullPathName(), "--sceonds", "2", "-h" }, "usage: orvane-hote signal OUT" },
        { { "--version" }, "orvane-hote " ORVANE_VERSION "\n" },
    };
    for (const auto& c : cas)
    {
        const auto ligne = c.arguments.joinIntoString (" ");
        juce::String sortie, erreurs;
        EXPECT_EQ (executerHote (c.arguments, sortie, Flux::sortie), 0) << ligne;
        EXPECT_TRUE (sortie.contains (c.extrait)) << ligne << "\nexpected \"" << c.extrait << "\", got: " << sortie;
        EXPECT_EQ (executerHote (c.arguments, erreurs, Flux::erreurs), 0) << ligne;
        EXPECT_EQ (erreurs, "") << ligne;
    }
    EXPECT_EQ (d.dossier.getNumberOfChildFiles (juce::File::findFiles), 0);

    juce::String sortie;
    ASSERT_EQ (executerHote ({ "--help" }, sortie, Flux::sortie), 0);
    for (const auto& c : hote::programmeHote().commandes)
        EXPECT_TRUE (sortie.contains (juce::String ("orvane-hote ") + c.nom + " ")) << c.nom << " missing from: " << sortie;
}

namespace
{
int rien (const hote::ArgumentsLus&) { return 0; }

// A command with the forms the host's table does not use yet: short aliases, a flag alias, and a
// list of one or more positionals.
// clang-format off
const hote::Programme essai { "essai", {
    { "lot", rien, "renders every IN into DIR", { "IN...", 1, hote::Positionnels::sansLimite },
      { hote::Option::texte ("sortie", "DIR", "the folder").alias ('o'),
        hote::Option::texte ("taches", "N", "parallel jobs").parDefaut ("2").alias ('j'),
        hote::Option::drapeau ("force", "overwrite").alias ('f'),
        hote::Option::texte ("cible", "LUFS", "the loudness") } },
} };
// clang-format on
}

TEST (LigneCommande, readsAliasesJoinedValuesAndListsAsTheLongForms)
{
    struct Cas
    {
        juce::StringArray mots;
        juce::StringArray positionnels;
        juce::String sortie, taches, cible;
        bool force;
    };
    const Cas cas[] = {
        { { "lot", "a.wav", "-o", "d", "-j", "4", "-f" }, { "a.wav" }, "d", "4", "", true },
        { { "lot", "a.wav", "b.wav", "c.wav", "--sortie=d=e", "--force" }, { "a.wav", "b.wav", "c.wav" }, "d=e", "2", "", true },
        // A value may start with a dash; after "--" every word is a positional; "-" is one.
        { { "lot", "--cible", "-14", "-", "--", "--force", "-o" }, { "-", "--force", "-o" }, "", "2", "-14", false },
        { { "lot", "--cible=", "a.wav" }, { "a.wav" }, "", "2", "", false },
    };
    for (const auto& c : cas)
    {
        const auto ligne = c.mots.joinIntoString (" ");
        const auto lu = outils::lireLigne (essai, c.mots);
        ASSERT_EQ (lu.quoi, hote::LigneLue::Quoi::travail) << ligne << ": " << lu.erreur;
        const auto& a = *lu.arguments;
        EXPECT_EQ (a.positionnels, c.positionnels) << ligne;
        EXPECT_EQ (a.valeur ("sortie"), c.sortie) << ligne;
        EXPECT_EQ (a.valeur ("taches"), c.taches) << ligne;
        EXPECT_EQ (a.valeur ("cible"), c.cible) << ligne;
        EXPECT_EQ (a.contient ("cible"), c.mots.joinIntoString (" ").contains ("--cible")) << ligne;
        EXPECT_EQ (a.contient ("force"), c.force) << ligne;
    }

    struct Refus
    {
        juce::StringArray mots;
        const char* erreur;
    };
    const Refus refus[] = {
        { { "lot" }, "lot takes IN...; got 0 arguments" },
        { { "lot", "a.wav", "-o" }, "-o needs a value (DIR)" },
        { { "lot", "a.wav", "-o", "d", "--sortie", "e" }, "--sortie is given twice (as -o and --sortie)" },
        { { "lot", "a.wav", "-x" }, "unknown option -x for lot" },
        { { "lot", "a.wav", "--forse" }, "unknown option --forse for lot; did you mean --force?" },
        { { "lot", "a.wav", "--sort" }, "unknown option --sort for lot; did you mean --sortie?" },
        { { "lot", "a.wav", "--xyz" }, "unknown option --xyz for lot" },
        { { "lo", "a.wav" }, "unknown command 'lo'; did you mean 'lot'?" },
        { { "zzz" }, "unknown command 'zzz'" },
    };
    for (const auto& r : refus)
    {
        const auto lu = outils::lireLigne (essai, r.mots);
        EXPECT_EQ (lu.quoi, hote::LigneLue::Quoi::refus) << r.mots.joinIntoString (" ");
        EXPECT_EQ (lu.erreur, r.erreur) << r.mots.joinIntoString (" ");
    }
}

TEST (LigneCommandeHote, namesInErrorsAreShownWithTheirControlBytesEscaped)
{
    Dossier d;
    const auto nom = d.dossier.getFullPathName() + "/x\x1b[31mred.wav";
    const auto montre = d.dossier.getFullPathName() + "/x\\x1B[31mred.wav";
    struct Cas
    {
        juce::StringArray arguments;
        int code;
        juce::String erreurs;
    };
    // clang-format off
    const Cas cas[] = {
        { { "analyse", nom }, 1, "orvane-hote: no such file: " + montre + "\n" },
        { { "editor", nom }, 2, "orvane-hote: editor writes a PNG: x\\x1B[31mred.wav does not end in .png\n" },
        { { "render", nom, d ("sortie.wav").getFullPathName(), "--gain", "3\x1b[2J" }, 2,
          "orvane-hote: --gain needs a gain in dB from -60 to 24, got \"3\\x1B[2J\"\n" },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        juce::String erreurs;
        EXPECT_EQ (executerHote (c.arguments, erreurs, Flux::erreurs), c.code) << c.arguments[0];
        EXPECT_EQ (erreurs, c.erreurs);
    }
}

TEST (LigneCommandeHote, quietSaysOnlyErrorsAndVerboseAddsTheDetailsOfTheWork)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (48000.0, 2.0), 48000.0));
    const auto entree = d ("entree.wav").getFullPathName();
    const auto module = moduleConstruit().getFullPathName();
    const auto rendu = [&] (const char* sortie, const juce::StringArray& options, juce::String& texte, Flux flux = Flux::deux) {
        juce::StringArray arguments { "render", entree, d (sortie).getFullPathName(), "--target", "-20", "--module", module };
        arguments.addArray (options);
        const int code = executerHote (arguments, texte, flux);
        texte = sansAssertions (texte);
        return code;
    };

    juce::String texte;
    ASSERT_EQ (rendu ("normal.wav", {}, texte), 0) << texte;
    EXPECT_TRUE (texte.contains ("LUFS")) << "a render says what it reached: " << texte;
    EXPECT_FALSE (texte.contains ("orvane-hote: ")) << texte;

    for (const juce::StringArray& q : { juce::StringArray { "-q" }, juce::StringArray { "--quiet" } })
    {
        EXPECT_EQ (rendu (q[0] == "-q" ? "q.wav" : "quiet.wav", q, texte), 0) << texte;
        EXPECT_EQ (texte, "") << q[0];
    }
    // Before the command too; and an error is still said.
    EXPECT_EQ (executerHote ({ "-q", "render", entree, d ("q.wav").getFullPathName(), "--module", module }, texte), 2);
    EXPECT_EQ (sansAssertions (texte).trimEnd(), "orvane-hote: " + d ("q.wav").getFullPathName() + " is already there; --force writes over it");

    // A batch under -q: the file that fails, alone, as an error.
    ASSERT_TRUE (d ("lot").createDirectory());
    EXPECT_EQ (executerHote ({ "render", entree, d ("absent.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--gain", "-3",
                               "--module", module, "-q" },
                             texte, Flux::sortie),
               1);
    EXPECT_EQ (texte, "");
    EXPECT_EQ (executerHote ({ "render", entree, d ("absent.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--gain", "-3",
                               "--module", module, "-q", "--force" },
                             texte, Flux::erreurs),
               1);
    texte = sansAssertions (texte);
    EXPECT_TRUE (texte.startsWith ("orvane-hote: absent.wav  FAILED: ")) << texte;
    EXPECT_EQ (juce::StringArray::fromLines (texte.trimEnd()).size(), 1) << texte;

    ASSERT_EQ (rendu ("v.wav", { "-v" }, texte, Flux::erreurs), 0) << texte;
    EXPECT_TRUE (texte.contains ("orvane-hote: module " + module + "\n")) << texte;
    EXPECT_TRUE (texte.contains ("orvane-hote: blocks of 512 samples, target -20 LUFS under -1 dBTP")) << texte;
    ASSERT_EQ (executerHote ({ "analyse", entree, "--verbose" }, texte, Flux::erreurs), 0) << texte;
    EXPECT_EQ (texte, "orvane-hote: " + entree + ": 48000 Hz, 96000 samples (2.000 s)\n");
    ASSERT_EQ (executerHote ({ "analyse", entree }, texte, Flux::erreurs), 0) << texte;
    EXPECT_EQ (texte, "");
}

namespace
{
/** The options a command's --help lists: "-o --output --sortie" for each line of its options. */
juce::StringArray optionsDeLAide (const juce::String& aide)
{
    juce::StringArray options;
    const auto lignes = juce::StringArray::fromLines (aide.fromFirstOccurrenceOf ("\noptions:\n", false, false).upToFirstOccurrenceOf ("\n\n", false, false));
    for (const auto& l : lignes)
    {
        juce::String option;
        for (const auto& m : juce::StringArray::fromTokens (l.trim().replace (",", ""), " ", ""))
            if (m.startsWith ("-"))
                option << (option.isEmpty() ? "" : " ") << m;
            else
                break;
        if (const auto aussi = l.fromLastOccurrenceOf ("also --", false, false); l.contains ("also --"))
            option << " --" << aussi.upToFirstOccurrenceOf (")", false, false).upToFirstOccurrenceOf (";", false, false);
        if (option.isNotEmpty())
            options.add (option);
    }
    return options;
}

/** The options a manual page's OPTIONS section tags, each as "-o --output --sortie": its names in
    the tag, and the old name its text gives with "also". */
juce::StringArray optionsDuManuel (const juce::File& page)
{
    const auto texte = page.loadFileAsString();
    const auto section = texte.fromFirstOccurrenceOf ("\n.SH OPTIONS\n", false, false).upToFirstOccurrenceOf ("\n.SH ", false, false);
    juce::StringArray options;
    const auto entrees = juce::StringArray::fromTokens (section, "\n", "");
    for (int i = 0; i < entrees.size(); ++i)
    {
        if (entrees[i] != ".TP")
            continue;
        juce::String option;
        for (const auto& m : juce::StringArray::fromTokens (entrees[i + 1], " ", "\""))
            if (m.startsWith ("\\-"))
                option << (option.isEmpty() ? "" : " ") << m.replace ("\\-", "-");
        // "(render; also --sortie)", on the lines of its text before the next entry.
        for (int j = i + 2; j < entrees.size() && entrees[j] != ".TP"; ++j)
            if (entrees[j].startsWith ("(") && entrees[j].contains ("also"))
                option << " " << entrees[j + 1].fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false).replace ("\\-", "-").trim();
        options.add (option);
    }
    return options;
}

/** The options once each, in order, one a line: what a failure shows. */
juce::String sansDoublons (juce::StringArray a)
{
    a.removeDuplicates (false);
    a.sort (false);
    return a.joinIntoString ("\n");
}
}

TEST (LigneCommande, theManualPagesAndTheHelpListEveryOptionOfTheTablesAndNoOther)
{
    struct Programme
    {
        const char* nom;
        juce::StringArray commandes;
    };
    const Programme programmes[] = { { "orvane-hote", { "info", "render", "analyse", "signal", "editor" } },
                                     { "orvane-chef", { "list", "set" } } };
    for (const auto& p : programmes)
    {
        SCOPED_TRACE (p.nom);
        juce::StringArray dansLAide { "--version" };
        for (const auto& c : p.commandes)
        {
            juce::String aide;
            ASSERT_EQ (executer ({ juce::String (juce::String (p.nom) == "orvane-hote" ? cheminHoteConstruit() : cheminChefConstruit()), c, "--help" },
                                 aide, Flux::sortie),
                       0);
            dansLAide.addArray (optionsDeLAide (aide));
        }
        const auto manuel = optionsDuManuel (juce::File (cheminSources()).getChildFile ("paquet").getChildFile (juce::String (p.nom) + ".1"));
        EXPECT_EQ (sansDoublons (manuel), sansDoublons (dansLAide)) << "the page's OPTIONS, then --help's";
    }

    // What --help lists is the table.
    juce::StringArray table { "--version" };
    for (const auto& c : hote::programmeHote().commandes)
        for (const auto* options : { &c.options, &outils::optionsCommunes() })
            for (const auto& o : *options)
                table.add ((o.court != 0 ? "-" + juce::String::charToString (o.court) + " " : juce::String()) + "--" + o.nom
                           + (o.ancien != nullptr ? juce::String (" --") + o.ancien : juce::String()));
    juce::StringArray dansLAide { "--version" };
    for (const auto& c : hote::programmeHote().commandes)
    {
        juce::String aide;
        ASSERT_EQ (executerHote ({ c.nom, "--help" }, aide, Flux::sortie), 0);
        dansLAide.addArray (optionsDeLAide (aide));
    }
    EXPECT_EQ (sansDoublons (dansLAide), sansDoublons (table));
}
