// The host's mastering: render to a loudness target under a ceiling, for one file or a batch into
// a folder, as an independent meter reads the outputs; the batch's bad files, refusals, album and
// progress. Files of a few seconds, and few renders: each test checks all it can of one run.
#include "Construits.h"
#include "Fichiers.h"
#include "helpers/Decibels.h"
#include "helpers/Ebur128.h"
#include "helpers/Tampons.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Octets.h"
#include "hote/lot/MasterisationLot.h"
#include "hote/lot/PlanLot.h"
#include "Processus.h"
#include "signaux/GenerateurSignal.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <map>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr double taux = 48000.0;

// LU: how close the host promises the integrated loudness to its target.
constexpr double toleranceSonie = 0.1;

// dB: libebur128 reads the true peak on 4 points a sample, and its interpolating filter ripples by
// about 0.2 dB near the top of the band: it may read a little over a ceiling that a finer meter
// finds held (the engine's own tests hold it to 0.01 dB on that finer meter).
constexpr double toleranceCreteEbur128 = 0.2;

/** A file read by libebur128 with the integrated loudness and the true peak, not in histogram
    mode (the exact gating). The meter stays, for an album's loudness over several files. */
struct MesureEbur128
{
    explicit MesureEbur128 (const juce::File& fichier) : MesureEbur128 (lire (fichier)) {}

    Ebur128 compteur;
    double lufs = 0.0;
    double creteDbtp = -240.0;

private:
    struct Lu
    {
        juce::AudioBuffer<float> signal { 1, 1 }; // a sample of silence when the file does not read
        double taux = ::taux;
    };

    static Lu lire (const juce::File& fichier)
    {
        Lu lu;
        juce::AudioBuffer<float> b;
        double tauxLu = 0.0;
        const auto r = lireFichierAudio (fichier, b, tauxLu);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        if (r.wasOk())
            lu = { b, tauxLu };
        return lu;
    }

    explicit MesureEbur128 (const Lu& lu) : compteur (lu.signal, lu.taux, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK)
    {
        lufs = compteur.sonie();
        creteDbtp = dB (compteur.creteVraie());
    }
};

/** The host's program of that length, `gainDb` from its own level. */
juce::AudioBuffer<float> programme (double secondes, float gainDb)
{
    auto b = signaux::genererSignal (taux, secondes);
    b.applyGain (juce::Decibels::decibelsToGain (gainDb));
    return b;
}

juce::var lireJson (const juce::File& f)
{
    juce::var objet;
    EXPECT_TRUE (juce::JSON::parse (f.loadFileAsString(), objet).wasOk()) << f.getFullPathName() << ": " << f.loadFileAsString();
    return objet;
}

double reglage (const juce::var& rapport, const char* id) { return (double) rapport["settings"][id]; }

/** What the host said for one file of a batch, or empty. */
juce::String ligneDe (const juce::StringArray& lignes, const juce::String& nom)
{
    for (const auto& l : lignes)
        if (l.startsWith (nom + "  "))
            return l;
    return {};
}

/** The host run on the built VST3 with arguments that are bytes, as a shell passes them (a test's
    juce::ChildProcess would send their UTF-8); returns its exit code, with its standard output. */
int lancerOctets (const std::vector<std::string>& arguments, juce::String& sortie)
{
    std::vector<std::string> mots { cheminHoteConstruit() };
    mots.insert (mots.end(), arguments.begin(), arguments.end());
    mots.insert (mots.end(), { "--module", moduleConstruit().getFullPathName().toStdString() });
    std::vector<char*> argv;
    for (auto& m : mots)
        argv.push_back (m.data());
    argv.push_back (nullptr);

    int tube[2];
    if (::pipe2 (tube, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, tube[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int r = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (tube[1]);
    std::string lu;
    char octets[4096];
    for (ssize_t n; r == 0 && (n = ::read (tube[0], octets, sizeof (octets))) != 0;)
        if (n > 0)
            lu.append (octets, (size_t) n);
    ::close (tube[0]);
    sortie = hote::depuisOctets (lu);
    int statut = 0;
    return r == 0 && ::waitpid (pid, &statut, 0) == pid && WIFEXITED (statut) ? WEXITSTATUS (statut) : -1;
}

/** A file's whole bytes, to tell a file left as it was. */
juce::MemoryBlock octetsDe (const juce::File& f)
{
    juce::MemoryBlock m;
    EXPECT_TRUE (f.loadFileAsData (m)) << f.getFullPathName();
    return m;
}
}

TEST (Lot, aBatchBringsItsGoodFilesToTheTargetOneLineEachAndReportsItsBadOnesWithoutLeavingAFile)
{
    Dossier d;
    // One far under the target, raised through the plug-in's Input; one over it, lowered before
    // the plug-in; one that is not audio; one at a rate the host does not run.
    ASSERT_TRUE (ecrireWav (d ("doux.wav"), programme (4.0, -12.0f), taux));
    ASSERT_TRUE (ecrireWav (d ("fort.wav"), tampon (signaux::programmeDense (taux, 4.0, 2)), taux));
    d ("x.wav").replaceWithText ("pas du son");
    ASSERT_TRUE (ecrireWav (d ("bas.wav"), signaux::genererSignal (4000.0, 3.0), 4000.0));
    const auto avant = MesureEbur128 (d ("fort.wav")).lufs;
    ASSERT_GT (avant, -13.0) << "fort.wav must need lowering to -14 LUFS; it reads " << avant << " LUFS";

    juce::String sortie;
    const juce::StringArray ligne { "render", d ("doux.wav").getFullPathName(), d ("x.wav").getFullPathName(),
                                    d ("fort.wav").getFullPathName(), d ("bas.wav").getFullPathName(),
                                    "-o", d ("lot").getFullPathName(), "--rapport", d ("rapports").getFullPathName(),
                                    "--target", "-14", "-j", "2" };
    EXPECT_EQ (lancerHote (ligne, sortie, hote::Format::vst3, Flux::sortie), 1) << sortie;

    // Not on a terminal: a line as each file ends, then the summary.
    const auto lignes = juce::StringArray::fromLines (sortie.trimEnd());
    ASSERT_EQ (lignes.size(), 5) << sortie;
    EXPECT_TRUE (lignes[4].startsWith ("2 of 4 files rendered into ")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "doux.wav").startsWith ("doux.wav  done: gain +")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "fort.wav").startsWith ("fort.wav  done: gain -")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "x.wav").startsWith ("x.wav  FAILED: ")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "x.wav").contains ("not a readable audio file")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "bas.wav").contains ("FAILED: sample rate 4000 Hz of bas.wav is outside 8000 to 384000 Hz")) << sortie;

    // Only the good files' outputs and the folder's journal, and no temporary file.
    juce::StringArray ecrits;
    for (const auto& f : d ("lot").findChildFiles (juce::File::findFilesAndDirectories, false))
        ecrits.add (f.getFileName());
    for (const auto& f : d ("rapports").findChildFiles (juce::File::findFilesAndDirectories, false))
        ecrits.add ("rapports/" + f.getFileName());
    ecrits.sort (false);
    EXPECT_EQ (ecrits.joinIntoString (" "), ".orvane-hote.journal doux.wav fort.wav rapports/doux.json rapports/fort.json rapports/resume.csv");
    const auto resume = juce::StringArray::fromLines (d ("rapports/resume.csv").loadFileAsString().trimEnd());
    EXPECT_EQ (resume.size(), 5) << "a header and a line a file expected, got:\n"
                                 << resume.joinIntoString ("\n");

    for (const char* nom : { "doux", "fort" })
    {
        SCOPED_TRACE (nom);
        const MesureEbur128 m (d ("lot").getChildFile (juce::String (nom) + ".wav"));
        EXPECT_NEAR (m.lufs, -14.0, toleranceSonie) << "expected -14 LUFS, libebur128 reads " << m.lufs << " LUFS";
        EXPECT_LE (m.creteDbtp, -1.0 + toleranceCreteEbur128) << "ceiling -1 dBTP, libebur128 reads " << m.creteDbtp << " dBTP";
        const auto rapport = lireJson (d ("rapports").getChildFile (juce::String (nom) + ".json"));
        EXPECT_TRUE ((bool) rapport["target"]["reached"]);
        EXPECT_EQ (reglage (rapport, "plafond"), -1.0);
    }
    const auto doux = lireJson (d ("rapports/doux.json")), fort = lireJson (d ("rapports/fort.json"));
    EXPECT_GT (reglage (doux, "entree"), 15.0) << "doux.wav is raised by the Input";
    EXPECT_EQ (reglage (doux, "hostGainDb"), 0.0);
    EXPECT_EQ (reglage (fort, "entree"), 0.0);
    EXPECT_NEAR (reglage (fort, "hostGainDb"), -14.0 - avant, 0.5) << "fort.wav is lowered before the plug-in";
}

TEST (Lot, aPresetsTargetIsReachedUnderItsCeilingOrSaidNotReachedWhenItWouldRemoveTooMuchOfThePeaks)
{
    Dossier d;
    // A quiet program with clicks that the gain to -24 LUFS takes over the -2 dBTP ceiling.
    auto pointu = programme (4.0, -20.0f);
    const auto clics = tampon (signaux::impulsions (taux, 4.0, 2));
    for (int c = 0; c < 2; ++c)
        pointu.addFrom (c, 0, clics, c, 0, pointu.getNumSamples(), juce::Decibels::decibelsToGain (-14.0f));
    ASSERT_TRUE (ecrireWav (d ("pointu.wav"), pointu, taux));
    // Full-scale clicks in silence: their peaks allow 7 dB more, far from -9 LUFS.
    ASSERT_TRUE (ecrireWav (d ("clics.wav"), tampon (signaux::impulsions (taux, 4.0, 2)), taux));
    // So quiet that the Input's whole range leaves it under the target, with few peaks removed.
    ASSERT_TRUE (ecrireWav (d ("loin.wav"), programme (3.0, -30.0f), taux));

    struct Cas
    {
        const char* entree;
        juce::StringArray options;
        double cible, plafond;
        bool atteinte;
        const char* ligne;
        bool creteAuDela = true; // the gain takes the input's peaks over the ceiling
    };
    // clang-format off
    const Cas cas[] = {
        { "pointu.wav", { "--preset", "atsc-a85" }, -24.0, -2.0, true, "gain " },
        { "clics.wav", { "--cible", "-9" }, -9.0, -1.0, false,
          "target -9.0 LUFS not reached: it would take more than 8 dB of peaks removed; gain +" },
        { "loin.wav", { "--preset", "streaming" }, -14.0, -1.0, false,
          "target -14.0 LUFS not reached: the plug-in's Input goes no higher than +24 dB; gain +24.0 dB", false },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.entree);
        juce::StringArray ligne { "render", d (c.entree).getFullPathName(), d ("sortie.wav").getFullPathName(),
                                  "--rapport", d ("sortie.json").getFullPathName() };
        ligne.addArray (c.options);
        juce::String sortie;
        // A target not reached is a result written that is not what was asked.
        ASSERT_EQ (lancerHote (ligne, sortie, hote::Format::vst3, Flux::sortie), c.atteinte ? 0 : 3) << sortie;
        EXPECT_TRUE (sortie.startsWith (c.ligne)) << "expected \"" << c.ligne << "...\", got: " << sortie;

        const MesureEbur128 m (d ("sortie.wav"));
        if (c.atteinte)
            EXPECT_NEAR (m.lufs, c.cible, toleranceSonie) << "expected " << c.cible << " LUFS, libebur128 reads " << m.lufs << " LUFS";
        else
            EXPECT_LT (m.lufs, c.cible - 1.0) << "libebur128 reads " << m.lufs << " LUFS";
        EXPECT_LE (m.creteDbtp, c.plafond + toleranceCreteEbur128)
            << "ceiling " << c.plafond << " dBTP, libebur128 reads " << m.creteDbtp << " dBTP";

        const auto rapport = lireJson (d ("sortie.json"));
        EXPECT_EQ ((bool) rapport["target"]["reached"], c.atteinte);
        EXPECT_EQ ((double) rapport["target"]["lufs"], c.cible);
        EXPECT_EQ (reglage (rapport, "plafond"), c.plafond);
        const auto gain = reglage (rapport, "entree") + reglage (rapport, "hostGainDb");
        if (c.creteAuDela)
        {
            EXPECT_GT (MesureEbur128 (d (c.entree)).creteDbtp + gain, c.plafond + 1.0) << "the gain must take peaks over the ceiling";
        }
        // The next case writes them again, which a render does not do unasked.
        ASSERT_TRUE (d ("sortie.wav").deleteFile() && d ("sortie.json").deleteFile());
    }

    // In a batch, the file that misses its target says so on its line, and the exit code with the
    // summary tell a script that not everything is as asked.
    ASSERT_TRUE (ecrireWav (d ("doux.wav"), programme (3.0, -12.0f), taux));
    juce::String sortie;
    EXPECT_EQ (lancerHote ({ "render", d ("loin.wav").getFullPathName(), d ("doux.wav").getFullPathName(), "-o", d ("lot").getFullPathName(),
                             "--preset", "streaming" },
                           sortie, hote::Format::vst3, Flux::sortie),
               3)
        << sortie;
    const auto lignes = juce::StringArray::fromLines (sortie.trimEnd());
    // The failing check of its verdict, with the figure measured on the file as written.
    EXPECT_TRUE (ligneDe (lignes, "loin.wav").startsWith ("loin.wav  DOES NOT CONFORM: loudness -2")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "loin.wav").endsWith (" LUFS, wanted -14.10 to -13.90")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "doux.wav").startsWith ("doux.wav  done: gain +")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "doux.wav").endsWith ("; conforms to spotify")) << sortie;
    EXPECT_EQ (lignes[lignes.size() - 1], "2 of 2 files rendered into " + d ("lot").getFullPathName() + "; 1 not conforming");
}

TEST (Lot, aSecondRunIsRefusedWithoutForceLeavingTheOutputsAsTheyWereAndWritesOverThemWithIt)
{
    // A fixed gain with no peak to hold: no analysis, and each output is the input scaled.
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("a.wav"), programme (3.0, -20.0f), taux));
    const auto lancer = [&] (const char* gain, bool force, juce::String& sortie) {
        juce::StringArray ligne { "render", d ("a.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--gain", gain,
                                  "--rapport", d ("rapports").getFullPathName() };
        if (force)
            ligne.add ("--force");
        return lancerHote (ligne, sortie, hote::Format::vst3, Flux::erreurs);
    };
    juce::String erreurs;
    ASSERT_EQ (lancer ("-6", false, erreurs), 0) << erreurs;
    juce::MemoryBlock premier, premierRapport;
    ASSERT_TRUE (d ("lot/a.wav").loadFileAsData (premier));
    ASSERT_TRUE (d ("rapports/a.json").loadFileAsData (premierRapport));

    EXPECT_EQ (lancer ("-12", false, erreurs), 2);
    EXPECT_TRUE (erreurs.contains ("already there; --force writes over them")) << erreurs;
    juce::MemoryBlock apres, apresRapport;
    ASSERT_TRUE (d ("lot/a.wav").loadFileAsData (apres));
    ASSERT_TRUE (d ("rapports/a.json").loadFileAsData (apresRapport));
    EXPECT_TRUE (apres == premier) << "a refused run changed the output";
    EXPECT_TRUE (apresRapport == premierRapport) << "a refused run changed the report";

    ASSERT_EQ (lancer ("-12", true, erreurs), 0) << erreurs;
    EXPECT_EQ (reglage (lireJson (d ("rapports/a.json")), "hostGainDb"), -12.0);
    juce::AudioBuffer<float> un, deux;
    double t = 0.0;
    ASSERT_TRUE (lireFichierAudio (d ("lot/a.wav"), deux, t).wasOk());
    ASSERT_TRUE (d ("lot/a.wav").replaceWithData (premier.getData(), premier.getSize()));
    ASSERT_TRUE (lireFichierAudio (d ("lot/a.wav"), un, t).wasOk());
    const auto ecart = juce::Decibels::gainToDecibels (deux.getMagnitude (0, deux.getNumSamples()))
                       - juce::Decibels::gainToDecibels (un.getMagnitude (0, un.getNumSamples()));
    EXPECT_NEAR (ecart, -6.0, 0.01) << "the run with --force at -12 dB against the first at -6 dB";
}

TEST (Lot, anAlbumGivesEveryFileOneGainSoTheirDifferenceKeepsAndTheAlbumReadsTheTarget)
{
    // Quiet enough that no peak is removed at the album's gain; of different lengths, so that the
    // album's loudness is not the mean of the files'.
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("un.wav"), programme (3.0, -6.0f), taux));
    ASSERT_TRUE (ecrireWav (d ("deux.wav"), programme (5.0, -13.0f), taux));
    const double difference = MesureEbur128 (d ("un.wav")).lufs - MesureEbur128 (d ("deux.wav")).lufs;

    juce::String sortie;
    ASSERT_EQ (lancerHote ({ "render", d ("un.wav").getFullPathName(), d ("deux.wav").getFullPathName(), "-o",
                             d ("lot").getFullPathName(), "--rapport", d ("rapports").getFullPathName(), "--album",
                             "--cible", "-18" },
                           sortie, hote::Format::vst3, Flux::sortie),
               0)
        << sortie;
    EXPECT_TRUE (sortie.startsWith ("album: gain +")) << sortie;

    const auto un = lireJson (d ("rapports/un.json")), deux = lireJson (d ("rapports/deux.json"));
    EXPECT_GT (reglage (un, "entree"), 0.0);
    EXPECT_EQ (reglage (un, "entree"), reglage (deux, "entree"));
    EXPECT_EQ (reglage (un, "hostGainDb"), reglage (deux, "hostGainDb"));

    const MesureEbur128 mUn (d ("lot/un.wav")), mDeux (d ("lot/deux.wav"));
    EXPECT_NEAR (mUn.lufs - mDeux.lufs, difference, toleranceSonie)
        << "the files were " << difference << " LU apart, the outputs are " << mUn.lufs - mDeux.lufs << " LU apart";
    ebur128_state* etats[] = { mUn.compteur.etat, mDeux.compteur.etat };
    double album = 0.0;
    ASSERT_EQ (ebur128_loudness_global_multiple (etats, 2, &album), EBUR128_SUCCESS);
    EXPECT_NEAR (album, -18.0, toleranceSonie) << "expected the album at -18 LUFS, libebur128 reads " << album << " LUFS";
}

// The album's rule picks its gain: its loudness as a whole at the target, or its loudest file's
// (AES TD1008); every file's report and CSV row give the album's target, rule and gain, and
// --tags puts the album's ReplayGain gain, measured on the outputs as written, on each file.
TEST (Lot, anAlbumsRuleChoosesItsGainAndEveryFilesReportRowAndTagsSayIt)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("un.wav"), programme (3.0, -10.0f), taux));
    ASSERT_TRUE (ecrireWav (d ("deux.wav"), programme (5.0, -17.0f), taux));
    std::map<juce::String, double> gains;
    for (const char* regle : { "integrated", "loudest" })
    {
        SCOPED_TRACE (regle);
        const auto lot = d ((juce::String ("lot-") + regle).toRawUTF8()), rapports = d ((juce::String ("rapports-") + regle).toRawUTF8());
        juce::String sortie;
        ASSERT_EQ (lancerHote ({ "render", d ("un.wav").getFullPathName(), d ("deux.wav").getFullPathName(), "-o", lot.getFullPathName(), "--report",
                                 rapports.getFullPathName(), "--album", "--album-rule", regle, "--target", "-18", "--tags", "replaygain" },
                               sortie),
                   0)
            << sortie;
        const MesureEbur128 mUn (lot.getChildFile ("un.wav")), mDeux (lot.getChildFile ("deux.wav"));
        ebur128_state* etats[] = { mUn.compteur.etat, mDeux.compteur.etat };
        double album = 0.0;
        ASSERT_EQ (ebur128_loudness_global_multiple (etats, 2, &album), EBUR128_SUCCESS);
        const bool plusForte = juce::String (regle) == "loudest";
        EXPECT_NEAR (plusForte ? mUn.lufs : album, -18.0, toleranceSonie) << "album " << album << " LUFS, its loudest file " << mUn.lufs;

        for (const char* nom : { "un", "deux" })
        {
            const auto r = lireJson (rapports.getChildFile (juce::String (nom) + ".json"));
            EXPECT_EQ ((double) r["target"]["lufs"], -18.0) << nom;
            EXPECT_TRUE ((bool) r["target"]["reached"]) << nom;
            EXPECT_EQ (r["album"]["rule"].toString(), regle) << nom;
            EXPECT_NEAR ((double) r["album"]["lufs"], -18.0, toleranceSonie) << nom;
            EXPECT_TRUE (r["album"]["gainDb"].isDouble() || r["album"]["gainDb"].isInt()) << nom;
            gains[regle] = r["album"]["gainDb"];
            // The album's gain in ReplayGain's terms, for a player: the same on both files.
            TagLib::FileRef ref (lot.getChildFile (juce::String (nom) + ".wav").getFullPathName().toRawUTF8());
            ASSERT_FALSE (ref.isNull());
            const auto tags = ref.file()->properties();
            ASSERT_TRUE (tags.contains ("REPLAYGAIN_ALBUM_GAIN")) << nom;
            const double tagAlbum = juce::String (tags["REPLAYGAIN_ALBUM_GAIN"].toString().toCString (true)).getDoubleValue();
            EXPECT_NEAR (tagAlbum, -18.0 - (plusForte ? mUn.lufs : album), 0.05) << nom;
            const double tagPiste = juce::String (tags["REPLAYGAIN_TRACK_GAIN"].toString().toCString (true)).getDoubleValue();
            EXPECT_NEAR (tagPiste, -18.0 - (juce::String (nom) == "un" ? mUn.lufs : mDeux.lufs), 0.05) << nom;
        }
        const auto lignes = lireCsv (rapports.getChildFile ("resume.csv").loadFileAsString());
        ASSERT_EQ (lignes.size(), 3u);
        for (const char* colonne : { "target.lufs", "album.rule", "album.gainDb" })
        {
            const int i = lignes[0].indexOf (colonne);
            ASSERT_GE (i, 0) << colonne;
            EXPECT_TRUE (lignes[1][i].isNotEmpty() && lignes[2][i] == lignes[1][i]) << colonne << ": " << lignes[1][i] << " and " << lignes[2][i];
        }
    }
    // The loudest file at the target takes less gain than the album as a whole does.
    EXPECT_LT (gains["loudest"], gains["integrated"] - 1.0);
}

TEST (Lot, aTargetKeepsItsDecimalsAndACeilingIsSnappedAsTheModuleTakesIt)
{
    // A batch's children once got the target to a tenth; a lone render simulated at the ceiling
    // as typed while the module took it snapped to its 0.1 dB step.
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("piste.wav"), programme (3.0, -12.0f), taux));
    const juce::StringArray cible { "--cible", "-16.25", "--plafond", "-1.04" };
    struct Cas
    {
        const char* nom;
        juce::StringArray ligne;
        juce::File rapport;
    };
    // clang-format off
    const Cas cas[] = {
        { "one file", { "render", d ("piste.wav").getFullPathName(), d ("seul.wav").getFullPathName(), "--rapport", d ("seul.json").getFullPathName() },
          d ("seul.json") },
        { "a batch", { "render", d ("piste.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--rapport", d ("rapports").getFullPathName() },
          d ("rapports/piste.json") },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        auto ligne = c.ligne;
        ligne.addArray (cible);
        juce::String sortie;
        ASSERT_EQ (lancerHote (ligne, sortie, hote::Format::vst3, Flux::sortie), 0) << sortie;
        const auto rapport = lireJson (c.rapport);
        EXPECT_EQ ((double) rapport["target"]["lufs"], -16.25);
        EXPECT_EQ ((double) rapport["target"]["ceilingDbtp"], -1.0);
        EXPECT_EQ (reglage (rapport, "plafond"), -1.0);
    }
}

TEST (Lot, anAlbumWithNothingToMeasureFailsEachFileAndWritesNone)
{
    Dossier d;
    const juce::AudioBuffer<float> silence (2, (int) (3 * taux));
    for (const char* nom : { "un.wav", "deux.wav" })
    {
        auto b = silence;
        b.clear();
        ASSERT_TRUE (ecrireWav (d (nom), b, taux));
    }
    juce::String sortie;
    EXPECT_EQ (lancerHote ({ "render", d ("un.wav").getFullPathName(), d ("deux.wav").getFullPathName(), "-o", d ("lot").getFullPathName(),
                             "--album", "--cible", "-14" },
                           sortie, hote::Format::vst3, Flux::sortie),
               1)
        << sortie;
    const auto lignes = juce::StringArray::fromLines (sortie.trimEnd());
    for (const char* nom : { "un.wav", "deux.wav" })
        EXPECT_TRUE (ligneDe (lignes, nom).contains ("FAILED: no loudness to measure in the album: all of it is silent")) << sortie;
    EXPECT_TRUE (d ("lot").findChildFiles (juce::File::findFiles, false).isEmpty()) << sortie;
}

TEST (Lot, theBatchTellsItsListenerHowEachFileEndsAndPrintsNothingItself)
{
    // The silent album and an output the batch cannot write end every file before a child
    // starts: the whole batch runs in this process, whose outputs a print of the batch's own
    // would reach.
    Dossier d;
    juce::AudioBuffer<float> silence (2, (int) (3 * taux));
    silence.clear();
    for (const char* nom : { "un.wav", "deux.wav" })
        ASSERT_TRUE (ecrireWav (d (nom), silence, taux));
    ASSERT_TRUE (ecrireWav (d ("trois.wave"), silence, taux));

    struct Ecoute : hote::SuiviLot
    {
        juce::StringArray evenements;
        void planifie (const std::vector<hote::PlanFichier>& plans) override { evenements.add ("plans " + juce::String ((int) plans.size())); }
        void avance (size_t i, double, const juce::String&) override { evenements.add ("moves " + juce::String ((int) i)); }
        void fini (size_t i, const hote::PlanFichier& p, const juce::StringArray&) override
        {
            evenements.add (juce::String ((int) i) + " " + hote::nomStatut (p.statut) + ": " + p.raison);
        }
        void mesureAlbum (int n) override { evenements.add ("album of " + juce::String (n)); }
        void album (const juce::String& ligne) override { evenements.add ("album: " + ligne); }
        void erreur (const juce::String& message) override { evenements.add ("error: " + message); }
    } ecoute;
    hote::DemandeLot demande;
    demande.commune.module = moduleConstruit();
    demande.commune.visee = mirelda::autoreglage::Visee { -14.0, -1.0, true };
    demande.album = true;
    demande.entrees = { d ("un.wav").getFullPathName(), d ("trois.wave").getFullPathName(), d ("deux.wav").getFullPathName() };
    demande.dossier = d ("lot");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto issue = hote::masteriserLot (demande, ecoute);
    const auto sortie = testing::internal::GetCapturedStdout();
    const auto erreurs = testing::internal::GetCapturedStderr();
    EXPECT_EQ (sortie, "");
    EXPECT_EQ (sansAssertions (juce::String (erreurs)), "");

    const juce::String silencieux = "failed: no loudness to measure in the album: all of it is silent";
    const juce::StringArray attendus { "album of 2", "plans 3", "0 " + silencieux,
                                       "1 failed: " + hote::verifierSortieAudio (d ("lot/trois.wave"), {}).getErrorMessage()
                                           + " (a batch names each output as its input)",
                                       "2 " + silencieux };
    EXPECT_EQ (ecoute.evenements.joinIntoString ("\n"), attendus.joinIntoString ("\n"));
    EXPECT_EQ (issue.code, 1);
    EXPECT_EQ (issue.erreur, "");
    ASSERT_TRUE (issue.bilan.has_value());
    EXPECT_TRUE (issue.bilan->ligne.startsWith ("0 of 3 files rendered into " + d ("lot").getFullPathName() + "; 3 failed")) << issue.bilan->ligne;

    // A refusal before any work is the batch's answer too, for the command to print.
    demande.dossier = d ("un.wav");
    const auto fichier = hote::masteriserLot (demande, ecoute);
    EXPECT_EQ (fichier.code, 2);
    EXPECT_EQ (fichier.erreur, d ("un.wav").getFullPathName() + " is a file, not a folder");
    EXPECT_FALSE (fichier.bilan.has_value());
}

TEST (Lot, anInputTheBatchCannotNameAnOutputForFailsOnItsLineAndAnyNameKeepsItsBytes)
{
    // Inputs whose output would be unwritable (.ogg, .wave), a Latin-1 name and a name with a
    // line break, beside a plain one: every file gets its line and its row.
    Dossier d;
    const auto signal = programme (2.0, -20.0f);
    for (const char* nom : { "a.wav", "x.mid", "y.wave", "latin.wav" })
        ASSERT_TRUE (ecrireWav (d (nom), signal, taux));
    const auto chemin = [&] (const char* nom) { return d (nom).getFullPathName().toStdString(); };
    const auto cafe = d.dossier.getFullPathName().toStdString() + "/Caf\xe9.wav";
    ASSERT_EQ (::rename (chemin ("latin.wav").c_str(), cafe.c_str()), 0);
    const auto saut = chemin ("a.wav").substr (0, chemin ("a.wav").size() - 5) + "new\nline.wav";
    ASSERT_TRUE (d ("a.wav").copyFileTo (juce::File (saut)));

    juce::String sortie;
    EXPECT_EQ (lancerOctets ({ "render", chemin ("a.wav"), chemin ("x.mid"), chemin ("y.wave"), cafe, saut, "-o",
                               chemin ("lot"), "--rapport", chemin ("rapports"), "--gain", "-3" },
                             sortie),
               1)
        << sortie;
    const auto lignes = juce::StringArray::fromLines (sortie.trimEnd());
    ASSERT_EQ (lignes.size(), 6) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "x.mid").startsWith ("x.mid  FAILED: cannot write x.mid: the output's extension picks its format")) << sortie;
    EXPECT_TRUE (ligneDe (lignes, "y.wave").startsWith ("y.wave  FAILED: cannot write y.wave")) << sortie;
    EXPECT_EQ (ligneDe (lignes, "a.wav"), "a.wav  done: conforms") << sortie;
    EXPECT_EQ (ligneDe (lignes, "Caf\\xE9.wav"), "Caf\\xE9.wav  done: conforms") << sortie;
    EXPECT_EQ (ligneDe (lignes, "new\\x0Aline.wav"), "new\\x0Aline.wav  done: conforms") << sortie;
    EXPECT_EQ (lignes[5], "3 of 5 files rendered into " + d ("lot").getFullPathName() + "; 2 failed");

    // The outputs under the inputs' own bytes, the Latin-1 one read back as the input scaled.
    const auto lot = d ("lot").getFullPathName().toStdString();
    EXPECT_TRUE (hote::existe (hote::depuisOctets (lot + "/Caf\xe9.wav"))) << "the Latin-1 name's output is missing";
    EXPECT_TRUE (hote::existe (hote::depuisOctets (lot + "/new\nline.wav")));
    EXPECT_TRUE (hote::existe (hote::depuisOctets (d ("rapports").getFullPathName().toStdString() + "/Caf\xe9.json")));
    juce::StringArray ecrits;
    if (auto* rep = ::opendir (lot.c_str()))
    {
        while (const auto* e = ::readdir (rep))
            if (std::string (e->d_name) != "." && std::string (e->d_name) != "..")
                ecrits.add (hote::lisible (hote::depuisOctets (e->d_name)));
        ::closedir (rep);
    }
    ecrits.sort (false);
    EXPECT_EQ (ecrits.joinIntoString (" "), ".orvane-hote.journal Caf\\xE9.wav a.wav new\\x0Aline.wav") << "no alias left behind, no lock";

    // resume.csv: a row for every file, a line break inside a name quoted, the Latin-1 byte as
    // text, the failed files with their reason.
    const auto csv = lireCsv (d ("rapports/resume.csv").loadFileAsString());
    ASSERT_EQ (csv.size(), 6u) << d ("rapports/resume.csv").loadFileAsString();
    const auto& entete = csv[0];
    const int statut = entete.indexOf ("status"), raison = entete.indexOf ("reason"), gain = entete.indexOf ("settings.hostGainDb");
    ASSERT_TRUE (statut > 0 && raison == statut + 1 && gain > 0) << entete.joinIntoString (",");
    std::map<juce::String, juce::StringArray> rangs;
    for (size_t i = 1; i < csv.size(); ++i)
    {
        EXPECT_EQ (csv[i].size(), entete.size()) << csv[i].joinIntoString (",");
        rangs[juce::File (csv[i][0]).getFileName()] = csv[i];
    }
    for (const char* nom : { "a.wav", "Caf\\xE9.wav", "new\nline.wav" })
    {
        ASSERT_EQ (rangs.count (nom), 1u) << nom;
        EXPECT_EQ (rangs[nom][statut], "done") << nom;
        EXPECT_EQ (rangs[nom][gain], "-3.00") << nom;
        EXPECT_EQ (juce::File (rangs[nom][1]).getFileName(), nom) << "the output's name in the row";
    }
    for (const char* nom : { "x.mid", "y.wave" })
    {
        ASSERT_EQ (rangs.count (nom), 1u) << nom;
        EXPECT_EQ (rangs[nom][statut], "failed") << nom;
        EXPECT_TRUE (rangs[nom][raison].isNotEmpty()) << nom;
        EXPECT_EQ (rangs[nom][gain], "") << nom;
    }

    // The Latin-1 file's report names the real files, not the aliases its child was given.
    std::ifstream flux (d ("rapports").getFullPathName().toStdString() + "/Caf\xe9.json");
    const std::string texte ((std::istreambuf_iterator<char> (flux)), std::istreambuf_iterator<char>());
    juce::var rapport;
    ASSERT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (texte.c_str()), rapport).wasOk()) << texte;
    EXPECT_EQ (rapport["inputFile"].toString(), d.dossier.getFullPathName() + "/Caf\\xE9.wav");
    EXPECT_EQ (rapport["outputFile"].toString(), d ("lot").getFullPathName() + "/Caf\\xE9.wav");
}

TEST (Lot, aSecondBatchIntoAFolderAnotherHoldsIsRefusedAndTheLockGoesWithItsHolder)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("long.wav"), programme (20.0, -20.0f), taux));
    ASSERT_TRUE (ecrireWav (d ("court.wav"), programme (1.0, -20.0f), taux));
    const auto verrou = d ("lot/.orvane-hote.lock");

    // The first holds the lock from before its check of the folder to its end: once it has
    // written its pid there, it is stopped, so that the second surely meets it at work.
    juce::ChildProcess premier;
    ASSERT_TRUE (premier.start (juce::StringArray { cheminHoteConstruit(), "render", d ("long.wav").getFullPathName(), "-o",
                                                    d ("lot").getFullPathName(), "--preset", "streaming", "--module",
                                                    moduleConstruit().getFullPathName() },
                                0));
    juce::String pid;
    ASSERT_TRUE (attendreQue ([&] { return (pid = verrou.loadFileAsString().trim()).isNotEmpty(); })) << "the first batch never took its lock";
    // It is this process's child: waitpid tells when the stop has taken, without reaping it.
    ASSERT_EQ (::kill (pid.getIntValue(), SIGSTOP), 0);
    int statut = 0;
    ASSERT_EQ (::waitpid (pid.getIntValue(), &statut, WUNTRACED), pid.getIntValue());
    ASSERT_TRUE (WIFSTOPPED (statut)) << "the first batch must still be at work when stopped; it ended with status " << statut;

    juce::String erreurs;
    EXPECT_EQ (lancerHote ({ "render", d ("court.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--gain", "-3" }, erreurs,
                           hote::Format::vst3, Flux::erreurs),
               2);
    EXPECT_TRUE (erreurs.contains ("another orvane-hote is writing into " + d ("lot").getFullPathName() + " (pid " + pid + ")")) << erreurs;
    EXPECT_FALSE (d ("lot/court.wav").exists());

    // Killed, it holds nothing: its lock went with it, and its child had none.
    ASSERT_EQ (::kill (pid.getIntValue(), SIGKILL), 0);
    premier.waitForProcessToFinish (60000);
    EXPECT_EQ (lancerHote ({ "render", d ("court.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--gain", "-3" }, erreurs,
                           hote::Format::vst3, Flux::erreurs),
               0)
        << erreurs;
    EXPECT_FALSE (verrou.exists()) << "a run that ended leaves no lock file";
}

TEST (Lot, aResumedBatchKeepsWhatTheSameSettingsFinishedAndRendersTheRest)
{
    Dossier d;
    for (const char* nom : { "a.wav", "b.wav" })
        ASSERT_TRUE (ecrireWav (d (nom), programme (2.0, -20.0f), taux));
    const auto lancer = [&] (const char* gain, bool reprendre, juce::String& sortie) {
        juce::StringArray ligne { "render", d ("a.wav").getFullPathName(), d ("b.wav").getFullPathName(), "-o", d ("lot").getFullPathName(),
                                  "--gain", gain, "--rapport", d ("rapports").getFullPathName() };
        if (reprendre)
            ligne.add ("--resume");
        return lancerHote (ligne, sortie, hote::Format::vst3, Flux::deux);
    };
    juce::String sortie;
    ASSERT_EQ (lancer ("-3", false, sortie), 0) << sortie;
    const auto a = octetsDe (d ("lot/a.wav"));
    const auto quand = d ("lot/a.wav").getLastModificationTime();

    // Other settings: nothing of the journal is theirs, to keep or to write over.
    EXPECT_EQ (lancer ("-6", true, sortie), 2) << sortie;
    EXPECT_TRUE (sortie.contains ("already there; --force writes over them")) << sortie;
    ASSERT_TRUE (d ("lot/b.wav").deleteFile());

    ASSERT_EQ (lancer ("-3", true, sortie), 0) << sortie;
    const auto lignes = juce::StringArray::fromLines (sortie.trimEnd());
    EXPECT_EQ (ligneDe (lignes, "a.wav"), "a.wav  kept: an earlier run of the same settings wrote it") << sortie;
    EXPECT_EQ (ligneDe (lignes, "b.wav"), "b.wav  done: conforms") << sortie;
    EXPECT_EQ (lignes[lignes.size() - 1], "2 of 2 files rendered into " + d ("lot").getFullPathName() + "; 1 kept from an earlier run");
    EXPECT_TRUE (octetsDe (d ("lot/a.wav")) == a && d ("lot/a.wav").getLastModificationTime() == quand) << "a kept file was written again";
    EXPECT_TRUE (d ("lot/b.wav").existsAsFile());
    const auto csv = lireCsv (d ("rapports/resume.csv").loadFileAsString());
    ASSERT_EQ (csv.size(), 3u);
    const int statut = csv[0].indexOf ("status");
    EXPECT_EQ (csv[1][statut], "kept");
    EXPECT_EQ (csv[2][statut], "done");
    EXPECT_EQ (csv[1][csv[0].indexOf ("settings.hostGainDb")], "-3.00") << "a kept file's row keeps its figures";

    // An output changed since is not the journal's: not kept, and not written over unasked.
    ASSERT_TRUE (d ("lot/a.wav").appendText ("x"));
    EXPECT_EQ (lancer ("-3", true, sortie), 2) << sortie;
    EXPECT_TRUE (sortie.contains (d ("lot/a.wav").getFullPathName() + " already there")) << sortie;
}
