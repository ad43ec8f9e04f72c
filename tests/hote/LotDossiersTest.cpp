// A folder among a batch's inputs: the audio files it stands for, the tree its outputs mirror,
// the files it passes over, and the folders it writes into.
#include "Construits.h"
#include "Fichiers.h"
#include "hote/lot/PlanLot.h"
#include "hote/lot/Verrou.h"
#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

namespace
{
constexpr double tauxPistes = 48000.0;

/** One second of the host's test program, 20 dB down: a file any render takes. */
juce::AudioBuffer<float> piste()
{
    auto b = signaux::genererSignal (tauxPistes, 1.0);
    b.applyGain (0.1f);
    return b;
}

/** Every file under `dossier`, by its path in it, in order. */
juce::String arbreDe (const juce::File& dossier)
{
    juce::StringArray chemins;
    for (const auto& f : dossier.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true))
        chemins.add (f.getRelativePathFrom (dossier));
    chemins.sort (false);
    return chemins.joinIntoString (" ");
}
}

// Whether a file found in a folder is an input: its bytes decide, or an audio file's extension
// (so that a damaged track fails on its line instead of passing unseen).
TEST (LotDossiers, aFileInAFolderIsAudioByItsBytesOrByAnAudioFilesExtension)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("piste.wav"), piste(), tauxPistes, 16));
    ASSERT_TRUE (d ("piste.wav").copyFileTo (d ("piste.sans-extension")));
    ASSERT_TRUE (d ("notes.txt").replaceWithText ("1. frontiers\n2. machine wars\n"));
    ASSERT_TRUE (d ("notes.txt").copyFileTo (d ("abime.wav")));
    ASSERT_TRUE (d ("notes.txt").copyFileTo (d ("notes.dat")));
    ASSERT_TRUE (d ("sous").createDirectory());
    const std::pair<const char*, bool> cas[] = {
        { "piste.wav", true },
        { "piste.sans-extension", true },
        { "abime.wav", true },
        { "notes.txt", false },
        { "notes.dat", false },
        { "sous", false },
    };
    for (const auto& [nom, audio] : cas)
        EXPECT_EQ (hote::estAudio (d (nom).getFullPathName()), audio) << nom;
}

// A folder stands for its audio files; with -r for its sub-folders' too, written under the same
// paths in the output folder (made as needed) and the report folder; the other files are passed
// over and counted in the summary.
TEST (LotDossiers, aFolderStandsForItsAudioFilesAndWithRForItsTreeWhichTheOutputsMirror)
{
    Dossier d;
    ASSERT_TRUE (d ("album/cd2/bonus").createDirectory());
    for (const char* nom : { "album/a.wav", "album/cd2/b.wav", "album/cd2/bonus/c.wav" })
        ASSERT_TRUE (ecrireWav (d (nom), piste(), tauxPistes, 16)) << nom;
    ASSERT_TRUE (d ("album/notes.txt").replaceWithText ("track list\n"));
    ASSERT_TRUE (d ("album/.DS_Store").replaceWithText ("finder"));
    ASSERT_TRUE (d ("album/cd2/lisez-moi.txt").replaceWithText ("read me\n"));

    struct Cas
    {
        bool recursif;
        const char* sorties;
        const char* rapports;
        juce::StringArray lignes; // the files' lines, in the batch's order
        const char* bilan;
    };
    const Cas cas[] = {
        { false, "a.wav", "a.json resume.csv", { "a.wav  done: conforms" }, "1 of 1 files rendered into OUT; 2 other files passed over" },
        { true, "a.wav cd2/b.wav cd2/bonus/c.wav", "a.json cd2/b.json cd2/bonus/c.json resume.csv", { "a.wav  done: conforms", "cd2/b.wav  done: conforms", "cd2/bonus/c.wav  done: conforms" }, "3 of 3 files rendered into OUT; 3 other files passed over" },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.recursif ? "-r" : "without -r");
        const auto lot = d (c.recursif ? "lot-r" : "lot"), rapports = d (c.recursif ? "rapports-r" : "rapports");
        juce::StringArray ligne { "render", d ("album").getFullPathName(), "-o", lot.getFullPathName(), "--report",
                                  rapports.getFullPathName(), "--gain", "-3", "-j", "1" };
        if (c.recursif)
            ligne.add ("-r");
        juce::String sortie;
        ASSERT_EQ (lancerHote (ligne, sortie, hote::Format::vst3, Flux::sortie), 0) << sortie;
        auto attendu = c.lignes;
        attendu.add (juce::String (c.bilan).replace ("OUT", lot.getFullPathName()));
        EXPECT_EQ (sansAssertions (sortie).trim(), attendu.joinIntoString ("\n"));
        EXPECT_EQ (arbreDe (lot), c.sorties);
        EXPECT_EQ (arbreDe (rapports), c.rapports);
        // No lock left in any folder written into, and no journal but the output folder's.
        for (const auto& f : lot.findChildFiles (juce::File::findFiles, true))
            EXPECT_TRUE (! f.getFileName().startsWith (".") || f == lot.getChildFile (".orvane-hote.journal")) << f.getFullPathName();
    }
}

// An output folder inside the folder given is not an input: a second run does not render the
// first one's outputs again.
TEST (LotDossiers, theOutputFolderInsideTheInputFolderIsNotAnInput)
{
    Dossier d;
    ASSERT_TRUE (d ("album").createDirectory());
    ASSERT_TRUE (ecrireWav (d ("album/a.wav"), piste(), tauxPistes, 16));
    for (const char* force : { "", "--force" })
    {
        SCOPED_TRACE (force);
        juce::StringArray ligne { "render", d ("album").getFullPathName(), "-o", d ("album/masters").getFullPathName(), "-r", "--gain", "-3" };
        if (juce::String (force).isNotEmpty())
            ligne.add (force);
        juce::String sortie;
        ASSERT_EQ (lancerHote (ligne, sortie, hote::Format::vst3, Flux::sortie), 0) << sortie;
        EXPECT_TRUE (sortie.contains ("1 of 1 files rendered")) << sortie;
        EXPECT_EQ (arbreDe (d ("album/masters")), "a.wav");
    }
}

// The tree's folders are the batch's as the output folder is: two inputs for one output are
// refused before any work, and so is a sub-folder another run holds; either way nothing is
// written, and the folders made for the run are gone.
TEST (LotDossiers, aFoldersClashesAndItsHeldSubFoldersAreRefusedBeforeAnyWork)
{
    Dossier d;
    ASSERT_TRUE (d ("album/cd2").createDirectory());
    ASSERT_TRUE (d ("autre").createDirectory());
    for (const char* nom : { "album/a.wav", "album/cd2/b.wav", "autre/a.wav" })
        ASSERT_TRUE (ecrireWav (d (nom), piste(), tauxPistes, 16)) << nom;

    juce::String erreurs;
    EXPECT_EQ (lancerHote ({ "render", d ("album").getFullPathName(), d ("autre").getFullPathName(), "-o", d ("lot").getFullPathName(), "-r",
                             "--gain", "-3" },
                           erreurs, hote::Format::vst3, Flux::erreurs),
               2);
    EXPECT_TRUE (erreurs.contains ("album/a.wav and autre/a.wav would both go to one output, " + d ("lot/a.wav").getFullPathName())) << erreurs;
    EXPECT_FALSE (d ("lot").exists()) << "the folders made for a refused run are removed";

    // Another run writes into the output's cd2: this one does not go in beside it.
    ASSERT_TRUE (d ("lot/cd2").createDirectory());
    hote::Verrou autre;
    ASSERT_TRUE (autre.prendre (d ("lot/cd2")).wasOk());
    EXPECT_EQ (lancerHote ({ "render", d ("album").getFullPathName(), "-o", d ("lot").getFullPathName(), "-r", "--gain", "-3" }, erreurs,
                           hote::Format::vst3, Flux::erreurs),
               2);
    EXPECT_TRUE (erreurs.contains ("another orvane-hote is writing into " + d ("lot/cd2").getFullPathName())) << erreurs;
    EXPECT_EQ (arbreDe (d ("lot")), "") << "nothing written";

    // -r is the batch's.
    EXPECT_EQ (executerHote ({ "render", d ("album/a.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "-r" }, erreurs), 2);
    EXPECT_TRUE (erreurs.contains ("--recursive is for a batch (-o DIR)")) << erreurs;
}
