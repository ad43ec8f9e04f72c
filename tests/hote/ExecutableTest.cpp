// The host as installed and started by name, through PATH, from another folder: it finds the
// modules installed with it, for every user or for one, and a batch starts its children.
#include "Construits.h"
#include "Fichiers.h"
#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

#include <filesystem>

// The scratch folder stands in for an install prefix, with the executable in `bin` and the module
// in `lib/vst3`, and the commands run from its sibling folder `ailleurs`. The executable is copied
// rather than linked, as a link could lead back to the build tree, next to other modules.
TEST (HoteInstalle, foundThroughPathItLoadsTheModuleInstalledBesideItAndABatchStartsItsChildren)
{
    Dossier d;
    namespace fs = std::filesystem;
    const fs::path racine = d.dossier.getFullPathName().toStdString();
    fs::create_directories (racine / "bin");
    fs::create_directories (racine / "lib" / "vst3");
    fs::create_directories (racine / "ailleurs");
    fs::copy_file (cheminHoteConstruit(), racine / "bin" / "orvane-hote");
    fs::create_directory_symlink (moduleConstruit().getFullPathName().toStdString(), racine / "lib" / "vst3" / "Orvane.vst3");
    ASSERT_TRUE (ecrireWav (d ("ailleurs/a.wav"), signaux::genererSignal (48000.0, 0.5), 48000.0));

    // `sh -c` takes the words after its script as `$0` and `$1`: here the folder to run from, then
    // the prefix. The `&&` chain makes a failed `cd` a non-zero exit, and the `unset` keeps the
    // tester's own environment out of the result.
    const auto parSonNom = [&] (const juce::String& commande, juce::String& sortie) {
        return executer ({ "/bin/sh", "-c", "cd \"$0\" && PATH=\"$1/bin:$PATH\" && unset ORVANE_VST3 ORVANE_LV2 && " + commande,
                           d ("ailleurs").getFullPathName(), d.dossier.getFullPathName() },
                         sortie);
    };
    juce::String sortie;
    ASSERT_EQ (parSonNom ("orvane-hote info", sortie), 0) << sortie;
    // The path expected is that of the link in the prefix, not of the build's module it points to.
    EXPECT_TRUE (sortie.contains ("Module      " + d ("lib/vst3/Orvane.vst3").getFullPathName() + " (VST3)")) << sortie;

    // Both paths are relative, so the output must land under `ailleurs`.
    EXPECT_EQ (parSonNom ("orvane-hote render a.wav -o sorties --gain 0", sortie), 0) << sortie;
    EXPECT_TRUE (d ("ailleurs/sorties/a.wav").existsAsFile()) << sortie;
}

TEST (HoteInstalle, installedForOneUserItLoadsThatUsersModule)
{
    Dossier d;
    namespace fs = std::filesystem;
    const fs::path maison = d.dossier.getFullPathName().toStdString();
    fs::create_directories (maison / ".local" / "bin");
    fs::create_directories (maison / ".vst3");
    fs::copy_file (cheminHoteConstruit(), maison / ".local" / "bin" / "orvane-hote");
    fs::create_directory_symlink (moduleConstruit().getFullPathName().toStdString(), maison / ".vst3" / "Orvane.vst3");

    juce::String sortie;
    // `HOME` is the scratch folder, so a module in the tester's own home cannot satisfy the check;
    // starting from `/` rules out a find relative to the working folder.
    ASSERT_EQ (executer ({ "/bin/sh", "-c", "cd / && HOME=\"$0\" PATH=\"$0/.local/bin:$PATH\" && unset ORVANE_VST3 ORVANE_LV2 && orvane-hote info",
                           d.dossier.getFullPathName() },
                         sortie),
               0)
        << sortie;
    EXPECT_TRUE (sortie.contains ("Module      " + d (".vst3/Orvane.vst3").getFullPathName() + " (VST3)")) << sortie;
}
