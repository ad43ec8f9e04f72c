// The built orvane-chef run as a child process against two live instances of this process: their
// members find it on this test's own ports, and the requests it sends are applied here, on the
// message loop the test keeps running while the child works.
#include "hote/Construits.h"
#include "helpers/AutreCompte.h"
#include "helpers/Reseau.h"
#include "reseau/Membre.h"
#include "processor/LienReseau.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    pumpUntil ([&] { return fini.load(); }, 300000);
    lecteur.join();
    processus.waitForProcessToFinish (5000);
    e.code = (int) processus.getExitCode();
    e.erreurs = fichierErreurs.getFile().loadFileAsString();
    return e;
}

Execution chef (const juce::StringArray& arguments)
{
    juce::StringArray ligne { cheminChefConstruit() };
    ligne.addArray (arguments);
    return executer (ligne);
}

// Deadlines only a real fault reaches: the tool stops waiting as soon as both instances are
// there, and confirms a set on the first report that holds its values.
const juce::StringArray attendreLesDeux { "--instances", "2", "--wait", "60" };

juce::StringArray avec (juce::StringArray arguments, const juce::StringArray& suite)
{
    arguments.addArray (suite);
    return arguments;
}

/** Two live instances on two tracks. "Drums" starts first, so it is the first to reach a leader:
    the tool's numbers must not follow that order. The numbering the tool keeps goes to a folder
    of the test's own. */
struct DeuxInstances : ::testing::Test
{
    juce::TemporaryFile dossier;
    OrvaneProcessor drums, bass;

    DeuxInstances()
    {
        dossier.getFile().createDirectory();
        setenv ("XDG_RUNTIME_DIR", dossier.getFile().getFullPathName().toRawUTF8(), 1);
        drums.updateTrackProperties ({ "Drums", {} });
        bass.updateTrackProperties ({ "Bass", {} });
    }

    ~DeuxInstances() override { dossier.getFile().deleteRecursively(); }

    static float brut (OrvaneProcessor& p, const char* id) { return p.parametres.getRawParameterValue (id)->load(); }

    /** The shortest prefix of `p`'s id, from six characters, that no instance number could be. */
    static juce::String prefixe (const OrvaneProcessor& p)
    {
        int n = 6;
        while (p.membre.id.substring (0, n).containsOnly ("0123456789"))
            ++n;
        return p.membre.id.substring (0, n);
    }
};

juce::StringArray lignes (const juce::String& texte)
{
    return juce::StringArray::fromLines (texte.trimEnd());
}
}

TEST_F (DeuxInstances, listNumbersTheInstancesByTrackAndShowsTheirParameters)
{
    const auto table = chef (avec ({ "list" }, attendreLesDeux));
    ASSERT_EQ (table.code, 0) << table.erreurs;
    const auto l = lignes (table.sortie);
    ASSERT_EQ (l.size(), 3) << table.sortie;
    EXPECT_TRUE (l[1].startsWith ("1  Bass")) << table.sortie;
    EXPECT_TRUE (l[1].contains (bass.membre.id)) << table.sortie;
    EXPECT_TRUE (l[2].startsWith ("2  Drums")) << table.sortie;
    EXPECT_TRUE (l[2].contains ("entree 0.0 dB, plafond -1.0 dBTP, caractere 50 %, douceur 30 %, delta Off")) << table.sortie;

    ecrireParametre (*bass.parametres.getParameter (ids::entree), 3.14f);
    ecrireParametre (*bass.parametres.getParameter (ids::douceur), 83.0f);
    const auto enJson = chef (avec ({ "list", "--json" }, attendreLesDeux));
    ASSERT_EQ (enJson.code, 0) << enJson.erreurs;
    // Numbers as the instance shows them: whole numbers whole, values at their parameter's precision.
    EXPECT_TRUE (enJson.sortie.contains (R"("id": "entree", "name": "Input", "value": 0.12916668, "raw": 3.1, "text": "3.1 dB", "steps": 2147483647})"))
        << enJson.sortie;
    EXPECT_TRUE (enJson.sortie.contains (R"("id": "douceur", "name": "Soft", "value": 0.83, "raw": 83, "text": "83 %")")) << enJson.sortie;
    EXPECT_TRUE (enJson.sortie.contains (R"("raw": 0, "text": "Off", "steps": 2})")) << enJson.sortie;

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
    ASSERT_EQ (chef (avec ({ "list" }, attendreLesDeux)).code, 0) << "the numbering set targets";

    struct Cas
    {
        juce::StringArray arguments;
        juce::StringArray attendu; // the lines printed
    };
    const Cas cas[] = {
        { { "set", "2", "plafond=-2.5" }, { "2  Drums  plafond = -2.5 (-2.5 dBTP)" } },
        // A value between two steps comes back snapped, at the parameter's precision.
        { { "set", "Bass", "entree=3.14", "delta=1" }, { "1  Bass  entree = 3.1 (3.1 dB)  delta = 1 (On)" } },
        { { "set", "--all", "douceur=0.75", "--normalised" },
          { "1  Bass  douceur = 75 (75 %)", "2  Drums  douceur = 75 (75 %)" } },
        // What the instance already holds, once limited and snapped, is no failure.
        { { "set", prefixe (bass), "entree=3.1" }, { "1  Bass  entree = 3.1 (3.1 dB)  unchanged" } },
        { { "set", "Drums", "delta=0.4", "--normalised" }, { "2  Drums  delta = 0 (Off)  unchanged" } },
        { { "set", "Drums", "entree=30" }, { "2  Drums  entree = 24.0 (24.0 dB)" } },
        { { "set", "Drums", "entree=30" }, { "2  Drums  entree = 24.0 (24.0 dB)  unchanged" } },
    };
    for (const auto& c : cas)
    {
        const auto arguments = avec (c.arguments, attendreLesDeux);
        const auto e = chef (arguments);
        EXPECT_EQ (e.code, 0) << arguments.joinIntoString (" ") << ": " << e.erreurs;
        EXPECT_EQ (lignes (e.sortie), c.attendu) << arguments.joinIntoString (" ") << ": " << e.sortie;
    }

    EXPECT_FLOAT_EQ (brut (drums, "plafond"), -2.5f);
    EXPECT_FLOAT_EQ (brut (bass, "plafond"), -1.0f);
    EXPECT_NEAR (brut (bass, "entree"), 3.1f, 1.0e-5f);
    EXPECT_FLOAT_EQ (brut (drums, "entree"), 24.0f);
    EXPECT_FLOAT_EQ (brut (bass, "delta"), 1.0f);
    EXPECT_FLOAT_EQ (brut (drums, "delta"), 0.0f);
    EXPECT_FLOAT_EQ (brut (bass, "douceur"), 75.0f);
    EXPECT_FLOAT_EQ (brut (drums, "douceur"), 75.0f);
}

TEST_F (DeuxInstances, aNumberMeansTheInstanceTheLastListShowedEvenWhenAnotherHasComeSince)
{
    ASSERT_EQ (chef (avec ({ "list" }, attendreLesDeux)).code, 0);

    // It sorts before both: a numbering made afresh would make Drums 3.
    OrvaneProcessor accordion;
    accordion.updateTrackProperties ({ "Accordion", {} });
    const auto e = chef ({ "set", "2", "plafond=-3", "--instances", "3", "--wait", "60" });
    EXPECT_EQ (e.code, 0) << e.erreurs;
    EXPECT_EQ (lignes (e.sortie), juce::StringArray ({ "2  Drums  plafond = -3.0 (-3.0 dBTP)" })) << e.sortie;
    EXPECT_FLOAT_EQ (brut (drums, "plafond"), -3.0f);
    EXPECT_FLOAT_EQ (brut (accordion, "plafond"), -1.0f);
}

TEST_F (DeuxInstances, refusesBadRequestsInOneLineAndSendsNothing)
{
    // The instances are there each time (the tool waits for both): what it refuses is the request.
    ASSERT_EQ (chef (avec ({ "list" }, attendreLesDeux)).code, 0);
    const auto avant = juce::JSON::toString (rapportParametres (bass)) + juce::JSON::toString (rapportParametres (drums));
    const juce::StringArray cas[] = {
        avec ({ "set", "3", "entree=5" }, attendreLesDeux),                // no instance 3 in the last list
        avec ({ "set", "Guitar", "entree=5" }, attendreLesDeux),           // no such track or id
        avec ({ "set", "Bass", "entree=5", "volume=1" }, attendreLesDeux), // no such parameter, after a good one
        { "set", "Bass", "entree=5,5" },                                   // not a number
        { "set", "Bass", "entree" },
        { "set", "--all" },
        { "list", "--normalised" },
        { "list", "--wait", "soon" },
        { "list", "--instances", "0" },
        { "list", "--wait=700" },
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
    const auto version = chef ({ "--version" });
    EXPECT_EQ (version.code, 0);
    EXPECT_EQ (version.sortie, "orvane-chef 1.0.0\n");
}

TEST_F (DeuxInstances, aNameWithControlBytesIsShownWithThemEscapedInAnError)
{
    // A track name is anyone's: its escape sequence must not reach the terminal as one.
    const auto e = chef (avec ({ "set", juce::String ("Gui\x1b[2Jtar"), "entree=5" }, attendreLesDeux));
    EXPECT_EQ (e.code, 1) << e.erreurs;
    EXPECT_EQ (e.erreurs, "orvane-chef: no instance has the number, id, id prefix or track \"Gui\\x1B[2Jtar\"\n");
}

TEST_F (DeuxInstances, quietSaysOnlyErrorsAndVerboseAddsTheDetailsOfTheWork)
{
    const auto seul = chef (avec ({ "set", "Bass", "entree=2", "-q" }, attendreLesDeux));
    EXPECT_EQ (seul.code, 0) << seul.erreurs;
    EXPECT_EQ (seul.sortie + seul.erreurs, "") << "nothing but errors under -q";
    EXPECT_FLOAT_EQ (brut (bass, "entree"), 2.0f);

    // -q may come before the command too; the list it is asked for still prints.
    const auto liste = chef (avec ({ "-q", "list" }, attendreLesDeux));
    EXPECT_EQ (liste.code, 0) << liste.erreurs;
    EXPECT_TRUE (liste.sortie.contains ("1  Bass")) << liste.sortie;

    const auto detaille = chef (avec ({ "list", "--verbose" }, attendreLesDeux));
    EXPECT_EQ (detaille.code, 0) << detaille.erreurs;
    EXPECT_TRUE (detaille.erreurs.contains ("orvane-chef: listening on 127.0.0.1:" + juce::String (mirelda::reseau::lirePort()) + "\n"))
        << detaille.erreurs;
    EXPECT_TRUE (detaille.erreurs.contains ("orvane-chef: 2 instances after ")) << detaille.erreurs;
    EXPECT_EQ (chef (avec ({ "list" }, attendreLesDeux)).erreurs, "") << "no details without -v";
}

TEST_F (DeuxInstances, aPortHeldByAnotherProgramIsNamedWithWhatItMeansForTheInstances)
{
    juce::StreamingSocket autre;
    ASSERT_TRUE (autre.createListener (mirelda::reseau::lirePort(), mirelda::reseau::hoteLocal));
    const auto e = chef ({ "list", "--wait", "0" });
    EXPECT_EQ (e.code, 0) << e.erreurs;
    EXPECT_TRUE (e.erreurs.contains ("port " + juce::String (mirelda::reseau::lirePort()) + " is held by another program of yours"))
        << e.erreurs;
    EXPECT_TRUE (e.erreurs.contains ("listening on " + juce::String (mirelda::reseau::lirePort() + 1))) << e.erreurs;

    // A note, which -q keeps unsaid.
    const auto silencieux = chef ({ "list", "--wait=0", "--quiet" });
    EXPECT_EQ (silencieux.code, 0) << silencieux.erreurs;
    EXPECT_EQ (silencieux.erreurs, "");
}

TEST (Chef, readsItsLineAsTheHostDoesWithTheNearestCommandOrOptionSuggested)
{
    struct Cas
    {
        juce::StringArray arguments;
        juce::String premiere; // the line on standard error
        bool usageSuit = false;
    };
    const Cas cas[] = {
        { { "lsit" }, "orvane-chef: unknown command 'lsit'; did you mean 'list'?", true },
        { { "st", "Bass", "entree=1" }, "orvane-chef: unknown command 'st'; did you mean 'set'?", true },
        { { "l\x1b[2Jist" }, "orvane-chef: unknown command 'l\\x1B[2Jist'", true },
        { { "list", "--wiat", "1" }, "orvane-chef: unknown option --wiat for list; did you mean --wait?" },
        { { "set", "Bass", "entree=1", "--normalized" }, "orvane-chef: unknown option --normalized for set; did you mean --normalised?" },
        { { "--jsno" }, "orvane-chef: unknown option --jsno" },
        { { "list", "--wait=-1" }, "orvane-chef: --wait needs a number of seconds from 0 to 600, got \"-1\"" },
        { { "list", "--instances=0" }, "orvane-chef: --instances needs a whole number of instances from 1 to 9999, got \"0\"" },
        { { "list", "--json=yes" }, "orvane-chef: --json takes no value" },
        { { "list", "extra" }, "orvane-chef: unexpected argument 'extra': list takes no arguments but options" },
    };
    for (const auto& c : cas)
    {
        const auto e = chef (c.arguments);
        const auto ligne = c.arguments.joinIntoString (" ");
        EXPECT_EQ (e.code, 2) << ligne;
        EXPECT_EQ (e.sortie, "") << ligne;
        const auto l = lignes (e.erreurs);
        EXPECT_EQ (l[0], c.premiere) << ligne;
        if (c.usageSuit)
            EXPECT_TRUE (l[1].startsWith ("usage: orvane-chef [COMMAND]")) << ligne << ": " << e.erreurs;
        else
            EXPECT_EQ (l.size(), 1) << ligne << ": " << e.erreurs;
    }

    // --opt=value as --opt value: a wait of no time, and nobody there.
    const auto e = chef ({ "list", "--wait=0", "--json" });
    EXPECT_EQ (e.code, 0) << e.erreurs;
    EXPECT_EQ (e.sortie, "[]\n");
}

TEST (Chef, refusesABasePortWhoseSixPortsDoNotAllExist)
{
    for (const char* base : { "65531", "99999999999" })
    {
        const auto e = executer ({ "/usr/bin/env", juce::String ("MIRELDA_PORT_ESSAI=") + base, cheminChefConstruit(), "list", "--wait", "0" });
        EXPECT_EQ (e.code, 1) << base;
        EXPECT_EQ (e.erreurs, "orvane-chef: MIRELDA_PORT_ESSAI=" + juce::String (base)
                                  + " leaves ports above 65535: the base port must be at most 65530\n");
    }
}

namespace
{
/** Context switches of every thread of process `pid`: each one a wake-up, or a preemption. */
long long commutations (pid_t pid)
{
    long long total = 0;
    for (const auto& tache : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
    {
        juce::StringArray lignes;
        tache.getChildFile ("status").readLines (lignes);
        for (const auto& l : lignes)
            if (l.contains ("ctxt_switches:"))
                total += l.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return total;
}

/** The live view run as a child process, its standard output and error in one file. */
struct VueEnFond
{
    juce::TemporaryFile fichier;
    pid_t pid = 0;

    VueEnFond()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, fichier.getFile().getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
        const char* const arguments[] = { cheminChefConstruit(), nullptr };
        if (posix_spawn (&pid, cheminChefConstruit(), &actions, nullptr, const_cast<char* const*> (arguments), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~VueEnFond()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    juce::String texte() const { return fichier.getFile().loadFileAsString(); }
    bool montre (const juce::String& t) const { return texte().contains (t); }

    /** Ends it as Ctrl-C does; its exit status, as waitpid gives it. */
    int interrompre()
    {
        int etat = -1;
        if (::kill (pid, SIGINT) != 0 || ::waitpid (pid, &etat, 0) != pid)
            return -1;
        pid = 0;
        return etat;
    }
};
}

TEST_F (DeuxInstances, liveViewShowsTheInstancesSleepsWhileNothingChangesAndEndsCleanlyOnCtrlC)
{
    VueEnFond vue;
    ASSERT_GT (vue.pid, 0);
    EXPECT_TRUE (pumpUntil ([&] { return vue.montre ("2 instances (Ctrl-C to stop)"); })) << vue.texte();
    EXPECT_TRUE (vue.montre ("1  Bass") && vue.montre ("2  Drums")) << vue.texte();

    // Two seconds of nothing happening: a view that polls would wake about two thousand times.
    const auto avant = commutations (vue.pid);
    pumpFor (2000);
    EXPECT_LT (commutations (vue.pid) - avant, 100) << "wake-ups in 2 s of an idle view";

    const int etat = vue.interrompre();
    EXPECT_TRUE (WIFEXITED (etat) && WEXITSTATUS (etat) == 0) << "status " << etat;
}

TEST_F (DeuxInstances, aMemberOfAnotherAccountIsRefusedAndSaidOnceWhileTheUsersOwnAreListed)
{
    if (! AutreCompte::possible())
        GTEST_SKIP() << "running a member as another account needs root";

    VueEnFond vue;
    ASSERT_GT (vue.pid, 0);
    ASSERT_TRUE (pumpUntil ([&] { return vue.montre ("2 instances (Ctrl-C to stop)"); })) << vue.texte();

    // A process of another account that says it is an instance on "Lead Vocal", and comes back
    // each time it is hung up on.
    constexpr int fois = 3;
    mirelda::reseau::Membre faux ("Orvane", "plugin", "1.0.0");
    faux.changerPiste ("Lead Vocal");
    const auto bonjour = mirelda::reseau::encoderTrame (mirelda::reseau::versOctets (faux.messageBonjour()));
    AutreCompte intrus ([&bonjour] (int r, int o) { return autre_compte::membre (mirelda::reseau::lirePort(), bonjour.getData(), bonjour.getSize(), fois, r, o); });
    for (int i = 0; i < fois; ++i)
    {
        ASSERT_EQ (intrus.lire(), 'c') << "connection " << i + 1;
        ASSERT_EQ (intrus.lire(), 'h') << "connection " << i + 1 << ": the leader kept another account's member";
    }

    // An instance of the user's own that comes after them is listed after the leader has dealt
    // with every refusal.
    OrvaneProcessor accordion;
    accordion.updateTrackProperties ({ "Accordion", {} });
    ASSERT_TRUE (pumpUntil ([&] { return vue.montre ("3 instances (Ctrl-C to stop)"); })) << vue.texte();

    const auto texte = vue.texte();
    const juce::String note = "orvane-chef: note: refused a connection from user 65534 (nobody): only your own instances are listed\n";
    EXPECT_TRUE (texte.contains (note)) << texte;
    EXPECT_EQ (texte.indexOf (note), texte.lastIndexOf (note)) << "said more than once: " << texte;
    EXPECT_FALSE (texte.contains ("Lead Vocal")) << texte;
    EXPECT_FALSE (texte.contains ("4 instances")) << texte;

    const int etat = vue.interrompre();
    EXPECT_TRUE (WIFEXITED (etat) && WEXITSTATUS (etat) == 0) << "status " << etat;
}
