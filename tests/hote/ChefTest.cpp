// The built orvane-chef run as a child process against two live instances of this process: their
// members find it on this test's own ports, and the requests it sends are applied here, on the
// message loop the test keeps running while the child works.
#include "helpers/Reseau.h"
#include "processor/LienReseau.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Execution
{
    int code = -1;
    juce::String sortie, erreurs; // standard output, standard error
};

/** Runs `ligne` (a command and its arguments) with its standard error in a file of its own,
    pumping this process's message loop until it ends. */
Execution executer (const juce::StringArray& ligne)
{
    juce::TemporaryFile fichierErreurs;
    juce::StringArray commande { "/bin/sh", "-c", "f=$1; shift; exec \"$@\" 2>\"$f\"", "sh",
                                 fichierErreurs.getFile().getFullPathName() };
    commande.addArray (ligne);

    Execution e;
    juce::ChildProcess processus;
    if (! processus.start (commande, juce::ChildProcess::wantStdOut))
        return e;

    std::atomic<bool> fini { false };
    std::thread lecteur ([&] { e.sortie = processus.readAllProcessOutput(); fini = true; });
    pumpUntil ([&] { return fini.load(); }, 60000);
    lecteur.join();
    processus.waitForProcessToFinish (5000);
    e.code = (int) processus.getExitCode();
    e.erreurs = fichierErreurs.getFile().loadFileAsString();
    return e;
}

Execution chef (const juce::StringArray& arguments)
{
    juce::StringArray ligne { ORVANE_CHEF_CONSTRUIT };
    ligne.addArray (arguments);
    return executer (ligne);
}

// Long enough for a member that has just missed the leader to search again (every 2 s).
const juce::String attente = "2.5";

/** Two live instances on two tracks. "Drums" starts first, so it is the first to reach a leader:
    the tool's numbers must not follow that order. */
struct DeuxInstances : ::testing::Test
{
    OrvaneProcessor drums, bass;

    DeuxInstances()
    {
        drums.updateTrackProperties ({ "Drums", {} });
        bass.updateTrackProperties ({ "Bass", {} });
    }

    static float brut (OrvaneProcessor& p, const char* id) { return p.parametres.getRawParameterValue (id)->load(); }
};

juce::StringArray lignes (const juce::String& texte)
{
    return juce::StringArray::fromLines (texte.trimEnd());
}
}

TEST_F (DeuxInstances, listNumbersTheInstancesByTrackAndShowsTheirParameters)
{
    const auto table = chef ({ "list", "--wait", attente });
    ASSERT_EQ (table.code, 0) << table.erreurs;
    const auto l = lignes (table.sortie);
    ASSERT_EQ (l.size(), 3) << table.sortie;
    EXPECT_TRUE (l[1].startsWith ("1  Bass")) << table.sortie;
    EXPECT_TRUE (l[1].contains (bass.membre.id)) << table.sortie;
    EXPECT_TRUE (l[2].startsWith ("2  Drums")) << table.sortie;
    EXPECT_TRUE (l[2].contains ("entree 0.0 dB, plafond -1.0 dBTP, caractere 50 %, douceur 30 %, delta Off")) << table.sortie;

    const auto enJson = chef ({ "list", "--json", "--wait", attente });
    ASSERT_EQ (enJson.code, 0) << enJson.erreurs;
    const auto liste = juce::JSON::parse (enJson.sortie);
    ASSERT_TRUE (liste.isArray()) << enJson.sortie;
    ASSERT_EQ (liste.size(), 2) << enJson.sortie;
    for (int i = 0; i < 2; ++i)
    {
        const auto& instance = liste[i];
        auto& p = i == 0 ? bass : drums;
        EXPECT_EQ ((int) instance["number"], i + 1);
        EXPECT_EQ (instance["id"].toString(), p.membre.id);
        EXPECT_EQ (instance["track"].toString(), i == 0 ? "Bass" : "Drums");
        EXPECT_EQ (instance["plugin"].toString(), "Orvane");
        EXPECT_EQ (instance["role"].toString(), "plugin");
        EXPECT_EQ (instance["version"].toString(), "1.0.0");
        EXPECT_TRUE (instance["host"].isString());
        ASSERT_EQ (instance["parameters"].size(), 5);
        const auto& plafond = instance["parameters"][1];
        EXPECT_EQ (plafond["id"].toString(), "plafond");
        EXPECT_EQ (plafond["name"].toString(), "Ceiling");
        EXPECT_EQ ((double) plafond["raw"], -1.0);
        EXPECT_EQ (plafond["text"].toString(), "-1.0 dBTP");
    }
}

TEST_F (DeuxInstances, setByNumberTrackIdPrefixOrAllChangesOnlyItsTargetsAndPrintsWhatTheyTook)
{
    struct Cas
    {
        juce::StringArray arguments;
        juce::StringArray attendu; // the lines printed
    };
    const auto prefixe = bass.membre.id.substring (0, 6);
    const Cas cas[] = {
        { { "set", "2", "plafond=-2.5" }, { "2  Drums  plafond = -2.5 (-2.5 dBTP)" } },
        // A value between two steps comes back snapped.
        { { "set", "Bass", "entree=3.33", "delta=1" }, { "1  Bass  entree = 3.3 (3.3 dB)  delta = 1 (On)" } },
        { { "set", "--all", "douceur=0.75", "--normalised" },
          { "1  Bass  douceur = 75 (75 %)", "2  Drums  douceur = 75 (75 %)" } },
        // What the instance already holds brings no new report, and is no failure.
        { { "set", prefixe, "entree=3.3" }, { "1  Bass  entree = 3.3 (3.3 dB)  unchanged" } },
    };
    for (const auto& c : cas)
    {
        auto arguments = c.arguments;
        arguments.addArray ({ "--wait", attente });
        const auto e = chef (arguments);
        EXPECT_EQ (e.code, 0) << arguments.joinIntoString (" ") << ": " << e.erreurs;
        EXPECT_EQ (lignes (e.sortie), c.attendu) << arguments.joinIntoString (" ") << ": " << e.sortie;
    }

    EXPECT_FLOAT_EQ (brut (drums, "plafond"), -2.5f);
    EXPECT_FLOAT_EQ (brut (bass, "plafond"), -1.0f);
    EXPECT_NEAR (brut (bass, "entree"), 3.3f, 1.0e-5f);
    EXPECT_FLOAT_EQ (brut (drums, "entree"), 0.0f);
    EXPECT_FLOAT_EQ (brut (bass, "delta"), 1.0f);
    EXPECT_FLOAT_EQ (brut (drums, "delta"), 0.0f);
    EXPECT_FLOAT_EQ (brut (bass, "douceur"), 75.0f);
    EXPECT_FLOAT_EQ (brut (drums, "douceur"), 75.0f);
}

TEST_F (DeuxInstances, refusesBadRequestsInOneLineAndSendsNothing)
{
    const auto avant = juce::JSON::toString (rapportParametres (bass)) + juce::JSON::toString (rapportParametres (drums));
    const juce::StringArray cas[] = {
        { "set", "3", "entree=5", "--wait", attente },                 // no instance 3
        { "set", "Guitar", "entree=5", "--wait", attente },            // no such track or id
        { "set", "Bass", "entree=5", "volume=1", "--wait", attente },  // no such parameter, after a good one
        { "set", "Bass", "entree=5,5" },                               // not a number
        { "set", "Bass", "entree" },
        { "set", "--all" },
        { "list", "--normalised" },
        { "list", "--wait", "soon" },
        { "lister" },
    };
    for (const auto& arguments : cas)
    {
        const auto e = chef (arguments);
        const auto ligne = arguments.joinIntoString (" ");
        EXPECT_NE (e.code, 0) << ligne;
        EXPECT_EQ (e.sortie, "") << ligne;
        EXPECT_TRUE (e.erreurs.startsWith ("orvane-chef: ")) << ligne << ": " << e.erreurs;
        EXPECT_EQ (lignes (e.erreurs).size(), 1) << ligne << ": " << e.erreurs;
    }
    EXPECT_EQ (juce::JSON::toString (rapportParametres (bass)) + juce::JSON::toString (rapportParametres (drums)), avant);

    const auto aide = chef ({ "set", "--help" });
    EXPECT_EQ (aide.code, 0);
    EXPECT_TRUE (aide.sortie.startsWith ("usage: orvane-chef")) << aide.sortie;
}

TEST_F (DeuxInstances, liveViewShowsTheInstancesAndEndsCleanlyOnCtrlC)
{
    const auto e = executer ({ "/bin/sh", "-c", "\"$0\" & p=$!; sleep 3; kill -INT $p; wait $p", ORVANE_CHEF_CONSTRUIT });
    EXPECT_EQ (e.code, 0) << e.erreurs;
    EXPECT_TRUE (e.sortie.contains ("2 instances (Ctrl-C to stop)")) << e.sortie;
    EXPECT_TRUE (e.sortie.contains ("1  Bass")) << e.sortie;
    EXPECT_TRUE (e.sortie.contains ("2  Drums")) << e.sortie;
}
