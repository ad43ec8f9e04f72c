// The host's mastering: render to a loudness target under a ceiling, for one file or a batch into
// a folder, as an independent meter reads the outputs; the batch's bad files, refusals, album and
// progress. Files of a few seconds, and few renders: each test checks all it can of one run.
#include "Fichiers.h"
#include "helpers/Decibels.h"
#include "helpers/Ebur128.h"
#include "helpers/Signaux.h"
#include "helpers/Tampons.h"
#include "hote/Signal.h"

#include <gtest/gtest.h>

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
        creteDbtp = dB (std::max (compteur.creteVraie(), 1e-12));
    }
};

/** The host's program of that length, `gainDb` from its own level. */
juce::AudioBuffer<float> programme (double secondes, float gainDb)
{
    auto b = hote::genererSignal (taux, secondes);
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
}

TEST (Lot, aBatchBringsItsGoodFilesToTheTargetOneLineEachAndReportsItsBadOnesWithoutLeavingAFile)
{
    Dossier d;
    // One far under the target, raised through the plug-in's Input; one over it, lowered before
    // the plug-in; one that is not audio; one at a rate the host does not run.
    ASSERT_TRUE (ecrireWav (d ("doux.wav"), programme (4.0, -12.0f), taux));
    ASSERT_TRUE (ecrireWav (d ("fort.wav"), tampon (Signaux::programmeDense (taux, 4.0, 2)), taux));
    d ("x.wav").replaceWithText ("pas du son");
    ASSERT_TRUE (ecrireWav (d ("bas.wav"), hote::genererSignal (4000.0, 3.0), 4000.0));
    const auto avant = MesureEbur128 (d ("fort.wav")).lufs;
    ASSERT_GT (avant, -13.0) << "fort.wav must need lowering to -14 LUFS; it reads " << avant << " LUFS";

    juce::String sortie;
    const juce::StringArray ligne { "render", d ("doux.wav").getFullPathName(), d ("x.wav").getFullPathName(),
                                    d ("fort.wav").getFullPathName(), d ("bas.wav").getFullPathName(),
                                    "-o", d ("lot").getFullPathName(), "--rapport", d ("rapports").getFullPathName(),
                                    "--preset", "streaming", "-j", "2" };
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

    // Only the good files' outputs, and no temporary file.
    juce::StringArray ecrits;
    for (const auto& f : d ("lot").findChildFiles (juce::File::findFilesAndDirectories, false))
        ecrits.add (f.getFileName());
    for (const auto& f : d ("rapports").findChildFiles (juce::File::findFilesAndDirectories, false))
        ecrits.add ("rapports/" + f.getFileName());
    ecrits.sort (false);
    EXPECT_EQ (ecrits.joinIntoString (" "), "doux.wav fort.wav rapports/doux.json rapports/fort.json rapports/resume.csv");
    const auto resume = juce::StringArray::fromLines (d ("rapports/resume.csv").loadFileAsString().trimEnd());
    EXPECT_EQ (resume.size(), 3) << "a header and a line a good file expected, got:\n" << resume.joinIntoString ("\n");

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
    const auto clics = tampon (Signaux::impulsions (taux, 4.0, 2));
    for (int c = 0; c < 2; ++c)
        pointu.addFrom (c, 0, clics, c, 0, pointu.getNumSamples(), juce::Decibels::decibelsToGain (-14.0f));
    ASSERT_TRUE (ecrireWav (d ("pointu.wav"), pointu, taux));
    // Full-scale clicks in silence: their peaks allow 7 dB more, far from -9 LUFS.
    ASSERT_TRUE (ecrireWav (d ("clics.wav"), tampon (Signaux::impulsions (taux, 4.0, 2)), taux));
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
    const Cas cas[] = {
        { "pointu.wav", { "--preset", "atsc-a85" }, -24.0, -2.0, true, "gain " },
        { "clics.wav", { "--cible", "-9" }, -9.0, -1.0, false,
          "target -9.0 LUFS not reached: it would take more than 8 dB of peaks removed; gain +" },
        { "loin.wav", { "--preset", "streaming" }, -14.0, -1.0, false,
          "target -14.0 LUFS not reached: the plug-in's Input goes no higher than +24 dB; gain +24.0 dB", false },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.entree);
        juce::StringArray ligne { "render", d (c.entree).getFullPathName(), d ("sortie.wav").getFullPathName(),
                                  "--rapport", d ("sortie.json").getFullPathName() };
        ligne.addArray (c.options);
        juce::String sortie;
        ASSERT_EQ (lancerHote (ligne, sortie, hote::Format::vst3, Flux::sortie), 0) << sortie;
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
    }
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
    const Cas cas[] = {
        { "one file", { "render", d ("piste.wav").getFullPathName(), d ("seul.wav").getFullPathName(), "--rapport", d ("seul.json").getFullPathName() },
          d ("seul.json") },
        { "a batch", { "render", d ("piste.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--rapport", d ("rapports").getFullPathName() },
          d ("rapports/piste.json") },
    };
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
