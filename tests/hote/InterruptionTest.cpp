// A render interrupted (SIGINT, SIGTERM) or a batch's parent killed: the children end with their
// parent, no temporary is left, and nothing partial carries a final name. The processes are
// stopped (SIGSTOP) while one writes, so the signal meets a render that is surely mid-file
// whatever the machine's speed, and resumed once the signal waits for them.
#include "Construits.h"
#include "Fichiers.h"
#include "hote/lot/Journal.h"
#include "hote/lot/Verrou.h"
#include "Processus.h"
#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double tauxInterrompu = 48000.0;
constexpr double dureeInterrompue = 20.0;

/** Whether `f` is a temporary of an output (".NAME.XXXXXX"), not the batch's own hidden journal
    or lock, which its parent holds open (and a child just spawned, until its program starts). */
bool estTemporaire (const juce::File& f)
{
    const auto nom = f.getFileName();
    return nom.startsWithChar ('.') && nom != hote::Journal::nom && nom != hote::Verrou::nom;
}

/** The hidden file under `dossier` that the process has open, if it holds fewer than `taille`
    bytes yet (its render is mid-file, not at its renames). */
juce::File temporaireEnCours (pid_t pid, const juce::File& dossier, juce::int64 taille)
{
    for (const auto& fd : juce::File ("/proc/" + juce::String (pid) + "/fd").findChildFiles (juce::File::findFiles, false))
    {
        char cible[4096];
        const auto n = ::readlink (fd.getFullPathName().toRawUTF8(), cible, sizeof (cible) - 1);
        if (n <= 0)
            continue;
        const juce::File f (juce::String::fromUTF8 (cible, (int) n));
        if (f.getParentDirectory() == dossier && estTemporaire (f) && f.existsAsFile() && f.getSize() < taille)
            return f;
    }
    return {};
}

/** Processes stopped while one of them writes a temporary; resumed when it goes, whatever the
    test's verdict, so that none stays stopped. */
struct Figes
{
    std::vector<pid_t> arretes;
    pid_t ecrivain = -1;
    juce::File temporaire;

    void reprendre()
    {
        for (pid_t p : arretes)
            ::kill (p, SIGCONT);
    }
    ~Figes() { reprendre(); }
};

/** Stops the processes `lesquels` gives at a moment one of them writes a temporary in `dossier`
    that is not complete yet, and none has ended (a batch's parent would start another in its
    place, which would run on); false if that never came. */
bool figerEnEcriture (const std::function<std::vector<pid_t>()>& lesquels, const juce::File& dossier, juce::int64 taille, Figes& figes)
{
    const auto tous = [&] {
        auto pids = lesquels();
        std::sort (pids.begin(), pids.end());
        return pids;
    };
    const auto unTemporaire = [&] {
        for (const auto& f : dossier.findChildFiles (juce::File::findFiles, false))
            if (estTemporaire (f))
                return true;
        return false;
    };
    return attendreQue ([&] {
        figes.reprendre();
        figes.arretes.clear();
        // Stopped only once a temporary is there: stopped any sooner, they would never get to it.
        if (! unTemporaire())
            return false;
        figes.arretes = tous();
        if (figes.arretes.empty() || std::any_of (figes.arretes.begin(), figes.arretes.end(), termine))
            return false;
        for (pid_t p : figes.arretes)
            ::kill (p, SIGSTOP);
        for (pid_t p : figes.arretes)
            if (! attendreQue ([p] { return arrete (p) || termine (p); }, 10.0))
                return false;
        if (tous() != figes.arretes || std::any_of (figes.arretes.begin(), figes.arretes.end(), termine))
            return false;
        for (pid_t p : figes.arretes)
            if (const auto t = temporaireEnCours (p, dossier, taille); t != juce::File())
            {
                figes.ecrivain = p;
                figes.temporaire = t;
                return true;
            }
        return false;
    });
}

/** The target a temporary ".NAME.XXXXXX" stands for. */
juce::File cibleDe (const juce::File& temporaire)
{
    const auto nom = temporaire.getFileName();
    return temporaire.getSiblingFile (nom.substring (1, nom.length() - 7));
}

/** Every name in `dossier`: no hidden one, and each audio file whole, of `echantillons` samples. */
void verifierDossier (const juce::File& dossier, int echantillons)
{
    for (const auto& f : dossier.findChildFiles (juce::File::findFiles, false))
    {
        // The batch's journal and lock stay, hidden, for the next run into the folder.
        EXPECT_FALSE (estTemporaire (f)) << "a temporary is left: " << f.getFullPathName();
        if (f.hasFileExtension ("wav"))
        {
            juce::AudioBuffer<float> b;
            double t = 0.0;
            EXPECT_TRUE (lireFichierAudio (f, b, t).wasOk()) << f.getFullPathName();
            EXPECT_EQ (b.getNumSamples(), echantillons) << "a partial file under a final name: " << f.getFullPathName();
        }
    }
}

juce::StringArray ligneHote (const juce::StringArray& arguments)
{
    juce::StringArray ligne { cheminHoteConstruit() };
    ligne.addArray (arguments);
    ligne.addArray ({ "--module", moduleConstruit().getFullPathName() });
    return ligne;
}

const char* nomSignal (int s) { return s == SIGINT ? "SIGINT" : s == SIGTERM ? "SIGTERM"
                                                                             : "SIGKILL"; }
}

TEST (Interruption, aBatchsParentInterruptedOrKilledEndsItsChildrenWhichLeaveNoTemporaryAndNothingPartial)
{
    Dossier d;
    const auto signal = signaux::genererSignal (tauxInterrompu, dureeInterrompue);
    juce::StringArray arguments { "render" };
    for (const char* nom : { "f1.wav", "f2.wav", "f3.wav", "f4.wav" })
    {
        ASSERT_TRUE (ecrireWav (d (nom), signal, tauxInterrompu));
        arguments.add (d (nom).getFullPathName());
    }
    const auto taille = d ("f1.wav").getSize();
    // At the input's depth (32-bit float), so that a temporary under the input's size is one not complete yet.
    arguments.addArray ({ "-o", d ("lot").getFullPathName(), "-j", "2", "--bits", "32", "--rapport", d ("rapports").getFullPathName() });

    for (int s : { SIGINT, SIGTERM, SIGKILL })
    {
        SCOPED_TRACE (nomSignal (s));
        d ("lot").deleteRecursively();
        d ("rapports").deleteRecursively();
        Dossier journaux;
        Processus parent (ligneHote (arguments), journaux ("sortie"), journaux ("erreurs"));
        Figes figes;
        ASSERT_TRUE (figerEnEcriture ([&] { return enfantsDe (parent.pid); }, d ("lot"), taille, figes))
            << "no child was seen writing its output";

        ASSERT_EQ (::kill (parent.pid, s), 0);
        if (s == SIGKILL)
        {
            const int statut = parent.attendre();
            EXPECT_TRUE (statut >= 0 && WIFSIGNALED (statut) && WTERMSIG (statut) == SIGKILL);
        }
        // From the parent as it stops, or from the kernel as it dies (the children's death signal).
        for (pid_t p : figes.arretes)
            EXPECT_TRUE (attendreQue ([p] { return signalEnAttente (p, SIGTERM) || termine (p); })) << "child " << p << " was never sent SIGTERM";
        figes.reprendre();

        if (s != SIGKILL)
        {
            const int statut = parent.attendre();
            ASSERT_TRUE (statut >= 0 && WIFEXITED (statut)) << "the parent did not end by itself";
            EXPECT_EQ (WEXITSTATUS (statut), 130) << journaux ("erreurs").loadFileAsString();
            const auto sortie = journaux ("sortie").loadFileAsString();
            EXPECT_TRUE (sortie.contains (cibleDe (figes.temporaire).getFileName() + "  not run: interrupted before its end")) << sortie;
            // The two files it kept from starting have their line too.
            for (const char* ligne : { "f3.wav  not run: stopped by the interruption", "f4.wav  not run: stopped by the interruption" })
                EXPECT_TRUE (juce::StringArray::fromLines (sortie).contains (ligne)) << sortie;
        }
        for (pid_t p : figes.arretes)
            EXPECT_TRUE (attendreQue ([p] { return termine (p); })) << "child " << p << " outlived the batch";

        // Looked at once the children are gone: none renamed its output after its parent.
        EXPECT_FALSE (cibleDe (figes.temporaire).exists()) << "the interrupted file took its name";
        verifierDossier (d ("lot"), signal.getNumSamples());
        verifierDossier (d ("rapports"), signal.getNumSamples());
    }
}

TEST (Interruption, aSingleRenderInterruptedRemovesItsTemporaryAndDiesOfTheSignal)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (tauxInterrompu, dureeInterrompue), tauxInterrompu));
    const auto taille = d ("entree.wav").getSize();
    for (int s : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (nomSignal (s));
        Dossier journaux;
        Processus rendu (ligneHote ({ "render", d ("entree.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--bits", "32",
                                      "--rapport", d ("sortie.json").getFullPathName() }),
                         journaux ("sortie"), journaux ("erreurs"));
        Figes figes;
        ASSERT_TRUE (figerEnEcriture ([&] { return std::vector<pid_t> { rendu.pid }; }, d.dossier, taille, figes))
            << "the render was never seen writing its output";
        ASSERT_EQ (::kill (rendu.pid, s), 0);
        ASSERT_TRUE (attendreQue ([&] { return signalEnAttente (rendu.pid, s); }));
        figes.reprendre();

        // Its temporaries removed, it ends of the signal itself, as the shell expects (128 + N).
        const int statut = rendu.attendre();
        EXPECT_TRUE (statut >= 0 && WIFSIGNALED (statut) && WTERMSIG (statut) == s) << "status " << statut;
        juce::StringArray noms;
        for (const auto& f : d.dossier.findChildFiles (juce::File::findFilesAndDirectories, false))
            noms.add (f.getFileName());
        EXPECT_EQ (noms.joinIntoString (" "), "entree.wav");
    }
}
