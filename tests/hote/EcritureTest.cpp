// Nothing partial under a final name: the host's writes fail whole, wherever they fail (a full
// disk, a file-size limit, a name that cannot be given), with the system's reason, and leave no
// temporary; a render's audio, report and picture take their names together or not at all; a
// temporary's name fits wherever its target's does.
#include "Construits.h"
#include "Fichiers.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/lot/Journal.h"
#include "hote/lot/Verrou.h"
#include "Processus.h"
#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double tauxEcrit = 48000.0;

/** The names in a folder, hidden ones included but the batch's own journal and lock, sorted,
    space-separated. */
juce::String contenu (const juce::File& dossier)
{
    juce::StringArray noms;
    for (const auto& f : dossier.findChildFiles (juce::File::findFilesAndDirectories, false))
        if (f.getFileName() != hote::Journal::nom && f.getFileName() != hote::Verrou::nom)
            noms.add (f.getFileName());
    noms.sort (false);
    return noms.joinIntoString (" ");
}

/** Writes `secondes` of the host's program, a block at a time, through the writer it is given. */
std::function<juce::Result (hote::Encodeur&)> programmeEcrit (double secondes)
{
    return [secondes] (hote::Encodeur& encodeur) {
        const auto signal = signaux::genererSignal (tauxEcrit, secondes);
        hote::EcritureEchantillons ecriture (encodeur, hote::ModeDither::tpdf, tauxEcrit, 1, 2, 4096);
        for (int debut = 0; debut < signal.getNumSamples(); debut += 4096)
        {
            const float* canaux[2] = { signal.getReadPointer (0, debut), signal.getReadPointer (1, debut) };
            if (! ecriture.ecrire (canaux, std::min (4096, signal.getNumSamples() - debut)))
                return juce::Result::fail ("the writer refused a block");
        }
        return juce::Result::ok();
    };
}

/** Where a write goes and how long it is. */
struct Ecriture
{
    juce::int64 position;
    size_t octets;
};

/** The exit code and standard error of the host run under a file-size limit; -1 if it did not exit. */
int rendreSousLimite (const juce::StringArray& arguments, off_t limite, juce::String& erreurs)
{
    Dossier journaux;
    juce::StringArray ligne { cheminHoteConstruit() };
    ligne.addArray (arguments);
    ligne.addArray ({ "--module", moduleConstruit().getFullPathName() });
    Processus p (ligne, journaux ("sortie"), journaux ("erreurs"), limite);
    const int statut = p.attendre();
    erreurs = sansAssertions (journaux ("erreurs").loadFileAsString());
    return statut >= 0 && WIFEXITED (statut) ? WEXITSTATUS (statut) : -1;
}
}

TEST (Ecriture, aTemporarysNameIsHiddenBesideItsTargetAndFitsWheneverTheTargetsNameFits)
{
    const std::string e = "\xc3\xa9", emoji = "\xf0\x9f\x8e\xb5"; // é, two bytes; a note, four
    struct Cas
    {
        const char* quoi;
        std::string nom;
    };
    std::string repete, notes;
    for (int i = 0; i < 127; ++i)
        repete += e; // 254 bytes: every cut near the end falls in a character or after it
    for (int i = 0; i < 62; ++i)
        notes += emoji; // 248 bytes
    const Cas cas[] = {
        { "short", "f05.wav" },
        { "ascii at the longest", std::string (251, 'a') + ".wav" },
        { "two-byte characters", repete + "a" },
        { "four-byte characters", notes + ".wav" },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.quoi);
        ASSERT_LE (c.nom.size(), 255u);
        const auto t = hote::nomTemporaire (c.nom, 255);
        EXPECT_LE (t.size(), 255u) << t;
        EXPECT_EQ (t[0], '.') << "hidden";
        EXPECT_EQ (t.substr (t.size() - 7), ".XXXXXX") << "not of the target's extension, which a glob would take";
        const auto partie = t.substr (1, t.size() - 8);
        EXPECT_EQ (c.nom.compare (0, partie.size(), partie), 0) << "the name's start: " << partie;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (t.data(), (int) t.size())) << "cut in a character: " << t;
        EXPECT_GE (partie.size(), std::min<size_t> (c.nom.size(), 247 - 3)) << "shortened no more than a character needs";
    }
}

TEST (Ecriture, aFailedWriteAnywhereInAnAudioFileFailsItWithTheSystemsReasonAndLeavesNothing)
{
    // The muxer writes its last samples and rewrites the lengths in its header as it finishes,
    // after every sample was handed over: the failures there matter most.
    for (const char* nom : { "sortie.wav", "sortie.flac", "sortie.aiff" })
    {
        SCOPED_TRACE (nom);
        Dossier d;
        std::vector<Ecriture> ecritures;
        {
            hote::Transaction t ([&] (juce::int64 position, size_t octets) {
                ecritures.push_back ({ position, octets });
                return 0;
            });
            ASSERT_TRUE (hote::ecrireAudio (&t, d (nom), tauxEcrit, 2, {}, {}, programmeEcrit (3.0)).wasOk());
        }
        ASSERT_GE (ecritures.size(), 4u);
        EXPECT_EQ (contenu (d.dossier), "") << "a transaction dropped leaves nothing";
        juce::int64 fin = 0;
        for (size_t i = 0; i + 1 < ecritures.size(); ++i)
            fin = std::max (fin, ecritures[i].position + (juce::int64) ecritures[i].octets);
        ASSERT_LT (ecritures.back().position, fin) << "the last write rewrites the header";

        struct Cas
        {
            const char* quoi;
            size_t ecriture;
        };
        const Cas cas[] = {
            { "the first write", 0 },
            { "mid-file", ecritures.size() / 2 },
            { "the last samples, as the muxer finishes", ecritures.size() - 2 },
            { "the header's rewrite, as the muxer finishes", ecritures.size() - 1 },
        };
        for (const auto& c : cas)
        {
            SCOPED_TRACE (c.quoi);
            size_t numero = 0;
            hote::Transaction t ([&] (juce::int64, size_t) { return numero++ == c.ecriture ? ENOSPC : 0; });
            auto r = hote::ecrireAudio (&t, d (nom), tauxEcrit, 2, {}, {}, programmeEcrit (3.0));
            if (r.wasOk())
                r = t.valider();
            EXPECT_EQ (r.getErrorMessage(), "cannot write " + d (nom).getFullPathName() + ": No space left on device");
            EXPECT_EQ (contenu (d.dossier), "");
        }
    }
}

TEST (Ecriture, aSetThatCannotGiveEveryNameTakesBackTheNamesItGaveAndSaysSo)
{
    Dossier d;
    const auto ecrire = [] (const char* texte) {
        return [texte] (hote::FichierTemporaire& f) {
            f.ecrire (0, texte, std::strlen (texte));
            return f.etat();
        };
    };
    // A set whose names can all be given replaces what was there.
    ASSERT_TRUE (d ("a.wav").replaceWithText ("ancien"));
    {
        hote::Transaction t;
        ASSERT_TRUE (t.ajouter (d ("a.wav"), ecrire ("nouveau")).wasOk());
        ASSERT_TRUE (t.ajouter (d ("b.json"), ecrire ("rapport")).wasOk());
        EXPECT_EQ (d ("a.wav").loadFileAsString(), "ancien") << "nothing takes its name before valider";
        ASSERT_TRUE (t.valider().wasOk());
    }
    EXPECT_EQ (d ("a.wav").loadFileAsString(), "nouveau");
    EXPECT_EQ (d ("b.json").loadFileAsString(), "rapport");
    EXPECT_EQ (contenu (d.dossier), "a.wav b.json");

    // The third name is a folder's: the first two are taken back, the replaced file as it was.
    ASSERT_TRUE (d ("c.png").createDirectory());
    ASSERT_TRUE (d ("c.png").getChildFile ("dedans").replaceWithText ("x"));
    ASSERT_TRUE (d ("b.json").deleteFile());
    {
        hote::Transaction t;
        for (const char* nom : { "a.wav", "b.json", "c.png" })
            ASSERT_TRUE (t.ajouter (d (nom), ecrire ("encore")).wasOk());
        const auto r = t.valider();
        EXPECT_EQ (r.getErrorMessage(), "cannot move the result to " + d ("c.png").getFullPathName() + ": Is a directory; "
                                            + d ("b.json").getFullPathName() + ", " + d ("a.wav").getFullPathName()
                                            + " were taken back");
    }
    EXPECT_EQ (d ("a.wav").loadFileAsString(), "nouveau");
    EXPECT_EQ (contenu (d.dossier), "a.wav c.png") << "b.json was new: taken back, it is gone";
}

TEST (Ecriture, aSignalRemovesTheLiveTemporariesAndEndsTheProcessButWaitsForTheRenamesInProgress)
{
    // In a process of its own: the signal ends it. What it reached is written to a pipe.
    for (const bool pendantValidation : { false, true })
    {
        SCOPED_TRACE (pendantValidation ? "during renames" : "at work");
        Dossier d;
        int tube[2];
        ASSERT_EQ (::pipe (tube), 0);
        const pid_t pid = ::fork();
        ASSERT_GE (pid, 0);
        if (pid == 0)
        {
            ::close (tube[0]);
            ::alarm (60); // a child that would hang ends, and fails the test, instead
            hote::temporaires::nettoyerSurSignal();
            hote::FichierTemporaire temporaire (d ("sortie.wav"));
            if (pendantValidation)
            {
                hote::temporaires::Validation renames;
                ::raise (SIGTERM);
                [[maybe_unused]] const auto n = ::write (tube[1], "v", 1); // the renames went on
            }
            else
                ::raise (SIGTERM);
            [[maybe_unused]] const auto n = ::write (tube[1], "x", 1); // never: the signal ended it
            ::_exit (0);
        }
        ::close (tube[1]);
        std::string lus;
        char c;
        while (::read (tube[0], &c, 1) == 1)
            lus += c;
        ::close (tube[0]);
        int statut = 0;
        ASSERT_EQ (::waitpid (pid, &statut, 0), pid);
        EXPECT_TRUE (WIFSIGNALED (statut) && WTERMSIG (statut) == SIGTERM) << "status " << statut;
        EXPECT_EQ (lus, pendantValidation ? "v" : "");
        EXPECT_EQ (contenu (d.dossier), "") << "the temporary was not removed";
    }
}

TEST (EcritureHote, anOutputCutShortByAFileSizeLimitAnywhereFailsTheRenderWithTheReasonAndLeavesNothing)
{
    // RLIMIT_FSIZE fails every write past the limit with EFBIG, as a full disk fails them: at
    // half the file, and at its very last byte, which goes out in the writer's destructor.
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (tauxEcrit, 10.0), tauxEcrit));
    for (const char* nom : { "sortie.wav", "sortie.flac" })
    {
        SCOPED_TRACE (nom);
        juce::String erreurs;
        const juce::StringArray ligne { "render", d ("entree.wav").getFullPathName(), d (nom).getFullPathName() };
        ASSERT_EQ (rendreSousLimite (ligne, 0, erreurs), 0) << erreurs;
        const auto taille = d (nom).getSize();
        ASSERT_TRUE (d (nom).deleteFile());

        for (const auto limite : { taille / 2, taille - 1 })
        {
            SCOPED_TRACE ("limit " + std::to_string (limite) + " of " + std::to_string (taille) + " bytes");
            EXPECT_EQ (rendreSousLimite (ligne, (off_t) limite, erreurs), 1) << erreurs;
            EXPECT_EQ (erreurs.trimEnd(), "orvane-hote: cannot write " + d (nom).getFullPathName() + ": File too large");
            EXPECT_EQ (contenu (d.dossier), "entree.wav");
        }
    }
}

TEST (EcritureHote, aDiskThatFillsAnywhereInTheOutputFailsTheRenderWithTheReasonAndLeavesNothing)
{
    // A small tmpfs of its own, in a mount namespace of its own: needs root (CI runs as root).
    Dossier d;
    ASSERT_TRUE (d ("disque").createDirectory());
    const auto disque = d ("disque").getFullPathName();
    juce::String sortie;
    if (executer ({ "unshare", "--mount", "sh", "-c", "mount -t tmpfs -o size=64k none \"$0\"", disque }, sortie) != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (it takes root and unshare --mount): " << sortie.trim();

    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (tauxEcrit, 10.0), tauxEcrit));
    // The output is the input's format and length, and does not end on a page.
    const auto taille = d ("entree.wav").getSize();
    ASSERT_NE (taille % 4096, 0);
    struct Cas
    {
        const char* quoi;
        juce::int64 octets;
    };
    const Cas cas[] = { { "half the file", taille / 2 }, { "all but its last page", taille / 4096 * 4096 } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.quoi);
        // The shell in the namespace says what the host did and what the disk holds, which no one
        // outside sees.
        const juce::StringArray ligne { "unshare", "--mount", "sh", "-c",
                                        "mount -t tmpfs -o size=" + juce::String (c.octets) + " none \"$0\" || exit 99;"
                                                                                              " \"$@\" 2>&1; echo \"code $?\"; ls -A \"$0\"",
                                        disque, cheminHoteConstruit(), "render", d ("entree.wav").getFullPathName(),
                                        disque + "/sortie.wav", "--bits", "32", "--module", moduleConstruit().getFullPathName() };
        ASSERT_EQ (executer (ligne, sortie), 0) << sortie;
        EXPECT_EQ (sansAssertions (sortie).trimEnd(), "orvane-hote: cannot write " + disque + "/sortie.wav: No space left on device\ncode 1")
            << "one line with the reason, exit code 1, and nothing on the disk";
    }
}

TEST (EcritureHote, aRenderWhoseReportCannotTakeItsNameLeavesItsAudioAsItWas)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (tauxEcrit, 1.0), tauxEcrit));
    ASSERT_TRUE (d ("sortie.wav").replaceWithText ("l'ancien rendu"));
    ASSERT_TRUE (d ("sortie.json").createDirectory());
    ASSERT_TRUE (d ("sortie.json").getChildFile ("dedans").replaceWithText ("x"));
    juce::String erreurs;
    EXPECT_EQ (lancerHote ({ "render", d ("entree.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--rapport",
                             d ("sortie.json").getFullPathName(), "--force" },
                           erreurs, hote::Format::vst3, Flux::erreurs),
               1);
    EXPECT_EQ (sansAssertions (erreurs).trimEnd(), "orvane-hote: cannot move the result to " + d ("sortie.json").getFullPathName()
                                                       + ": Is a directory; " + d ("sortie.wav").getFullPathName() + " was taken back");
    EXPECT_EQ (d ("sortie.wav").loadFileAsString(), "l'ancien rendu");
    EXPECT_EQ (contenu (d.dossier), "entree.wav sortie.json sortie.wav");
}

TEST (EcritureHote, aNameThatFitsIsWrittenWholeWithItsReportAndPictureAndOneThatDoesNotFailsAtOnce)
{
    Dossier d;
    // 250 bytes of name, of two-byte characters and one more: the report's name is 255 bytes.
    juce::String base;
    for (int i = 0; i < 125; ++i)
        base += juce::String::fromUTF8 ("\xc3\xa9");
    ASSERT_EQ (base.getNumBytesAsUTF8(), 250u);
    const auto entree = d.dossier.getChildFile (base + ".wav");
    ASSERT_TRUE (ecrireWav (entree, signaux::genererSignal (tauxEcrit, 1.0), tauxEcrit));

    juce::String sortie;
    ASSERT_EQ (lancerHote ({ "render", entree.getFullPathName(), "-o", d ("lot").getFullPathName(), "--rapport",
                             d ("rapports").getFullPathName(), "--image", d ("images").getFullPathName(), "--gain", "-3" },
                           sortie, hote::Format::vst3, Flux::sortie),
               0)
        << sortie;
    EXPECT_TRUE (sortie.contains ("1 of 1 files rendered")) << sortie;
    EXPECT_EQ (contenu (d ("lot")), base + ".wav");
    juce::StringArray rapports { base + ".json", "resume.csv" };
    rapports.sort (false);
    EXPECT_EQ (contenu (d ("rapports")), rapports.joinIntoString (" "));
    EXPECT_EQ (contenu (d ("images")), base + ".png");
    EXPECT_EQ (juce::StringArray::fromLines (d ("rapports/resume.csv").loadFileAsString().trimEnd()).size(), 2)
        << "a header and the file's row";

    // One byte more than a name may hold: refused by the system before the render.
    const auto tropLong = d.dossier.getChildFile (base + "ab.wav");
    juce::String erreurs;
    EXPECT_EQ (lancerHote ({ "render", entree.getFullPathName(), tropLong.getFullPathName() }, erreurs, hote::Format::vst3, Flux::erreurs), 1);
    EXPECT_EQ (sansAssertions (erreurs).trimEnd(), "orvane-hote: cannot write " + tropLong.getFullPathName() + ": File name too long");
    juce::StringArray attendus { base + ".wav", "images", "lot", "rapports" };
    attendus.sort (false);
    EXPECT_EQ (contenu (d.dossier), attendus.joinIntoString (" "));
}
