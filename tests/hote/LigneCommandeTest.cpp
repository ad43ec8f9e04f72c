// The headless host's command line: what it refuses before any work, where its help goes, and
// the forms its table reads.
#include "Fichiers.h"
#include "hote/Commandes.h"
#include "hote/Signal.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (LigneCommandeHote, badArgumentsAreRefusedWithOneLineAndExitCodeTwoBeforeAnyWork)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), hote::genererSignal (48000.0, 0.1), 48000.0));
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
        { { "render", entree, chemin ("sortie.mp3") }, "cannot write sortie.mp3: the output's extension picks its format, one of .wav, .bwf, .aiff, .aif or .flac" },
        { { "signal", chemin ("sortie") }, "cannot write sortie:" },
        { { "render", entree, chemin ("sortie.wav"), "--bits", "12" }, "--bits 12: .wav takes 8, 16, 24 or 32" },
        { { "render", entree, chemin ("sortie.FLAC"), "--bits=32" }, "--bits 32: .flac takes 16 or 24" },
        { { "render", entree, chemin ("sortie.wav"), "--bits", "24bit" }, "--bits needs a whole number" },
        { { "render", entree, chemin ("sortie.wav"), "--block", "1e3" }, "--block needs a whole number of samples from 1 to 65536" },
        { { "render", entree, chemin ("sortie.wav"), "--format", "vst4" }, "--format must be vst3 or lv2" },
        { { "render", entree, chemin ("sortie.wav"), "--auto", "entree" }, "with settings as id=value, or IN... -o DIR for a batch; got 3 files" },
        { { "editor", chemin ("sortie.jpg") }, "editor writes a PNG: sortie.jpg does not end in .png" },
        { { "editor", chemin ("sortie.png"), "--scale", "2.0" }, "--scale needs a whole number from 1 to 4" },
        { { "signal", chemin ("sortie.wav"), "--seconds", "2x" }, "--seconds needs a number of seconds above 0 and at most 3600, got \"2x\"" },
        { { "signal", chemin ("sortie.wav"), "--rate", "44100,0" }, "--rate needs a sample rate from 8000 to 384000 Hz" },
        { { "render", entree, chemin ("sortie.wav"), "--cible", "-14", "--preset", "streaming" }, "give --cible or --preset, not both" },
        { { "render", entree, chemin ("sortie.wav"), "--plafond", "-1" }, "--plafond goes with --cible, --preset or --gain" },
        { { "render", entree, chemin ("sortie.wav"), "--preset", "spotify" }, "unknown --preset spotify; the presets are streaming, apple, ebu-r128, atsc-a85" },
        { { "render", entree, chemin ("sortie.wav"), "--cible", "-14", "--album" }, "--album is for a batch (-o DIR)" },
        { { "render", entree, "-o", chemin ("lot"), "--album" }, "--album needs a target (--cible or --preset)" },
        { { "render", entree, "-o", chemin ("lot"), "--album", "--cible", "-14", "--gain", "3" }, "--album needs a target (--cible or --preset), and chooses the gain itself" },
        { { "render", entree, chemin ("sortie.wav"), "--gain", "3", "--cible", "-14" }, "give --gain or a target, not both" },
        { { "render", entree, chemin ("sortie.wav"), "--auto", "--cible", "-14" }, "--auto sets the gain as the plug-in's Auto would" },
        { { "render", entree, chemin ("sortie.wav"), "--cible", "-14", "entree=3" }, "entree=3: with a target or a gain the host sets entree and plafond" },
        { { "render", entree, chemin ("sortie.wav"), "--preset", "apple", "plafond=-2" }, "plafond=-2: with a target or a gain the host sets entree and plafond, and delta has no loudness to aim at; use --plafond" },
        { { "render", entree, chemin ("sortie.wav"), "--jobs", "2" }, "--jobs is for a batch (-o DIR)" },
        { { "render", entree, "-o", chemin ("lot"), "-j", "0" }, "--jobs needs a whole number from 1 to 256, got \"0\"" },
        { { "render", entree, chemin ("sortie.wav"), "--cible", "-80" }, "--cible needs a loudness in LUFS from -70 to 0, got \"-80\"" },
        { { "render", entree, chemin ("sortie.wav"), "--cible", "-14", "--rapport", chemin ("x.txt") }, "--rapport writes JSON: x.txt does not end in .json" },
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
        { { "render", entree, chemin ("sortie.wav"), "--rapport", chemin ("fait/r.json") }, chemin ("fait/r.json") + " is already there; --force writes over it" },
        { { "render", entree, chemin ("sortie.wav"), "--resume" }, "--resume is for a batch (-o DIR)" },
        { { "render", entree, "-o", chemin ("lot"), "--rapport", chemin ("r.json") },
          "--rapport r.json: a batch writes one file for each input into a folder; give the folder's name, not a file's" },
        { { "render", entree, "-o", chemin ("lot"), "--image", chemin ("i.png") }, "--image i.png: a batch writes one file for each input into a folder" },
        { { "render", entree, "-o", chemin ("fait"), "--gain", "-3" }, chemin ("fait/entree.wav") + " already there; --force writes over them" },
    };
    for (const auto& c : cas)
    {
        const auto ligne = c.arguments.joinIntoString (" ");
        juce::String erreurs;
        EXPECT_EQ (executerHote (c.arguments, erreurs, Flux::erreurs), 2) << ligne << "\n" << erreurs;
        const auto lignes = juce::StringArray::fromLines (erreurs.trimEnd());
        EXPECT_TRUE (lignes[0].startsWith ("orvane-hote: ")) << ligne << "\n" << erreurs;
        EXPECT_TRUE (lignes[0].contains (c.extrait)) << ligne << "\nexpected \"" << c.extrait << "\", got: " << erreurs;
        if (c.usageSuit)
            EXPECT_TRUE (lignes[1].startsWith ("usage: orvane-hote")) << ligne << "\n" << erreurs;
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
        { { "help" }, "usage: orvane-hote COMMAND" },
        { { "help", "editor" }, "usage: orvane-hote editor OUT.png [IN]" },
        { { "render", "--help" }, "  -h, --help " },
        { { "render", "--help" }, "      --block N          host block size in samples (default 512)\n" },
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
    for (const auto& c : hote::commandesHote())
        EXPECT_TRUE (sortie.contains (juce::String ("orvane-hote ") + c.nom + " ")) << c.nom << " missing from: " << sortie;
}

namespace
{
int rien (const hote::ArgumentsLus&) { return 0; }

// A command with the forms the host's table does not use yet: short aliases, a flag alias, and a
// list of one or more positionals.
const std::vector<hote::Commande> essai {
    { "lot", rien, "renders every IN into DIR", { "IN...", 1, hote::Positionnels::sansLimite },
      { { "sortie", "DIR", "the folder", nullptr, 'o' },
        { "taches", "N", "parallel jobs", "2", 'j' },
        { "force", nullptr, "overwrite", nullptr, 'f' },
        { "cible", "LUFS", "the loudness" } } },
};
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
        const auto lu = hote::lireLigne (essai, c.mots);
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
        { { "lot", "a.wav", "-o", "d", "--sortie", "e" }, "--sortie is given twice" },
        { { "lot", "a.wav", "-x" }, "unknown option -x for lot" },
        { { "lot", "a.wav", "--forse" }, "unknown option --forse for lot; did you mean --force?" },
        { { "lot", "a.wav", "--sort" }, "unknown option --sort for lot; did you mean --sortie?" },
        { { "lot", "a.wav", "--xyz" }, "unknown option --xyz for lot" },
        { { "lo", "a.wav" }, "unknown command 'lo'; did you mean 'lot'?" },
        { { "zzz" }, "unknown command 'zzz'" },
    };
    for (const auto& r : refus)
    {
        const auto lu = hote::lireLigne (essai, r.mots);
        EXPECT_EQ (lu.quoi, hote::LigneLue::Quoi::refus) << r.mots.joinIntoString (" ");
        EXPECT_EQ (lu.erreur, r.erreur) << r.mots.joinIntoString (" ");
    }
}
