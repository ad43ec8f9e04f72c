// Delivery profiles through the host: the old --preset names, the deliverable a profile sets, an
// audiobook rendered to ACX's levels and judged as written, a batch's exit status from its
// files' verdicts, and analyse's prediction for scripts.
#include "Fichiers.h"
#include "helpers/CreteIdeale.h"
#include "helpers/Tampons.h"

#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

namespace profilstest
{
namespace
{
constexpr double taux = 44100.0;

juce::var lireJson (const juce::File& f)
{
    juce::var objet;
    EXPECT_TRUE (juce::JSON::parse (f.loadFileAsString(), objet).wasOk()) << f.getFullPathName() << ": " << f.loadFileAsString();
    return objet;
}

/** The names of the verdict's checks that fail, in their order. */
juce::String echecs (const juce::var& verdict)
{
    juce::StringArray noms;
    if (const auto* controles = verdict["checks"].getArray())
        for (const auto& c : *controles)
            if (! (bool) c["pass"])
                noms.add (c["name"].toString());
    return noms.joinIntoString (", ");
}

juce::AudioBuffer<float> programme (double secondes, float gainDb, double t = taux)
{
    auto b = signaux::genererSignal (t, secondes);
    b.applyGain (juce::Decibels::decibelsToGain (gainDb));
    return b;
}
}

// A BS.1770 meter's 4x interpolator over-reads dense, limited audio by up to 0.3 dB: the
// verdict reads the file as written as an ideal converter would, or every loud master would fail.
TEST (Profils, theVerdictsTruePeakIsTheWrittenFilesAsAnIdealConverterReconstructsIt)
{
    Dossier d;
    // Dense music, faded in and out of silence so that its ideal reconstruction has no seam.
    auto dense = tampon (signaux::programmeDense (taux, 8.0, 2));
    for (int c = 0; c < 2; ++c)
    {
        dense.applyGainRamp (c, 0, 4410, 0.0f, 1.0f);
        dense.applyGainRamp (c, dense.getNumSamples() - 4410, 4410, 1.0f, 0.0f);
    }
    ASSERT_TRUE (ecrireWav (d ("dense.wav"), dense, taux));
    juce::String texte;
    ASSERT_EQ (lancerHote ({ "render", d ("dense.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--target", "-9", "--report",
                             d ("sortie.json").getFullPathName(), "--bits", "32" },
                           texte, hote::Format::vst3, Flux::sortie),
               0)
        << texte;
    const auto json = lireJson (d ("sortie.json"));
    const auto& pic = json["verdict"]["checks"][1];
    ASSERT_EQ (pic["name"].toString(), "true peak");
    EXPECT_TRUE ((bool) pic["pass"]) << texte;

    juce::AudioBuffer<float> sortie;
    double t = 0.0;
    ASSERT_TRUE (lireFichierAudio (d ("sortie.wav"), sortie, t).wasOk());
    double ideale = -1000.0;
    for (int c = 0; c < 2; ++c)
        ideale = std::max (ideale, creteIdealeDb (sortie.getReadPointer (c), sortie.getNumSamples()));
    EXPECT_NEAR ((double) pic["measured"], ideale, 0.02) << "dBTP, against the ideal reconstruction; the 4x meter read "
                                                         << (double) json["output"]["truePeakDbtp"];
}

TEST (Profils, theOldPresetNamesAreTheirProfilesWithTheirDeliverables)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), programme (4.0, -12.0f), taux, 16));
    struct Cas
    {
        const char* preset;
        const char* profil;
        double cible, plafond;
        int bits, taux;
    };
    // clang-format off
    const Cas cas[] = {
        { "streaming", "spotify", -14.0, -1.0, 24, 44100 },
        { "apple", "apple-music", -16.0, -1.0, 24, 44100 },
        { "ebu-r128", "ebu-r128", -23.0, -1.0, 24, 48000 }, // a broadcast wave at 48 kHz, from an input at 44.1
        { "atsc-a85", "atsc-a85", -24.0, -2.0, 24, 48000 },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.preset);
        const auto sortie = d ((juce::String (c.preset) + ".wav").toRawUTF8());
        const auto rapport = d ((juce::String (c.preset) + ".json").toRawUTF8());
        juce::String texte;
        ASSERT_EQ (lancerHote ({ "render", d ("entree.wav").getFullPathName(), sortie.getFullPathName(), "--preset", c.preset, "--report",
                                 rapport.getFullPathName() },
                               texte, hote::Format::vst3, Flux::sortie),
                   0)
            << texte;
        EXPECT_TRUE (texte.contains ("conforms to " + juce::String (c.profil))) << texte;
        const auto json = lireJson (rapport);
        EXPECT_EQ (json["verdict"]["profile"].toString(), c.profil);
        EXPECT_TRUE ((bool) json["verdict"]["conforms"]);
        EXPECT_EQ ((double) json["target"]["lufs"], c.cible);
        // The ceiling asked is the profile's; the limiter's may be lower, where the codecs the
        // profile checks through peak over it.
        EXPECT_EQ ((double) json["target"]["ceilingDbtp"], c.plafond);
        EXPECT_LE ((double) json["settings"]["plafond"], c.plafond);
        EXPECT_EQ ((int) json["outputFormat"]["bitDepth"], c.bits) << "from a 16-bit input";
        EXPECT_EQ ((int) json["sampleRate"], c.taux);
    }
}

TEST (Profils, anOutputOfAFormatItsProfileDoesNotTakeIsWrittenAndFailsItsFormatCheck)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), programme (4.0, -12.0f), taux, 16));
    struct Cas
    {
        const char* profil;
        const char* sortie;
        juce::StringArray options;
        const char* mesure; // the format as written
    };
    // clang-format off
    const Cas cas[] = {
        { "apple-music", "a.wav", { "--bits", "16" }, "WAV pcm 16-bit, 44100 Hz" },
        { "ebu-r128", "b.wav", { "--rate", "44100" }, "WAV pcm 24-bit, 44100 Hz" },
        // The deliverable's depth is for its own extension: a FLAC keeps the input's 16 bits.
        { "atsc-a85", "c.flac", {}, "FLAC flac 16-bit, 48000 Hz" },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.profil);
        const auto rapport = d ((juce::String (c.sortie) + ".json").toRawUTF8());
        juce::StringArray ligne { "render", d ("entree.wav").getFullPathName(), d (c.sortie).getFullPathName(), "--profile", c.profil,
                                  "--report", rapport.getFullPathName() };
        ligne.addArray (c.options);
        juce::String texte;
        EXPECT_EQ (lancerHote (ligne, texte, hote::Format::vst3, Flux::sortie), 3) << texte;
        EXPECT_TRUE (d (c.sortie).existsAsFile());
        const auto verdict = lireJson (rapport)["verdict"];
        EXPECT_EQ (echecs (verdict), "format") << texte;
        EXPECT_EQ (verdict["checks"][2]["measured"].toString(), c.mesure);
        EXPECT_TRUE (texte.contains ("does not conform to " + juce::String (c.profil) + ": format " + c.mesure + ", wanted ")) << texte;
    }
}

TEST (Profils, aMasterLouderThanSpotifysLevelIsRenderedUnderTwoDecibelsAndTheCodecsToCheckAreReported)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), programme (4.0, -12.0f), taux));
    juce::String texte;
    ASSERT_EQ (lancerHote ({ "render", d ("entree.wav").getFullPathName(), d ("fort.wav").getFullPathName(), "--profile", "spotify",
                             "--target", "-12", "--report", d ("fort.json").getFullPathName() },
                           texte, hote::Format::vst3, Flux::sortie),
               0)
        << texte;
    const auto json = lireJson (d ("fort.json"));
    EXPECT_EQ ((double) json["target"]["ceilingDbtp"], -2.0);
    EXPECT_LE ((double) json["settings"]["plafond"], -2.0);
    EXPECT_LE ((double) json["output"]["truePeakDbtp"], -2.0);
    EXPECT_EQ (juce::JSON::toString (json["verdict"]["previewCodecs"], true), "[\"vorbis:q5\", \"aac:256\"]");
}

// A loud master under a ceiling of 0 dBTP clips as decoded in its first pass, which the report
// counts; the passes then hold the decoded peak under full scale, and apple-music's check of the
// AAC 256 transcode reads the file written: no clip. The counts are the output's own for a lossy
// output, and the preview codec's for a lossless one.
TEST (Profils, theClipsAsDecodedAreCountedEachPassAndAppleMusicsCheckReadsThoseOfTheFileWritten)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), programme (4.0, -12.0f), taux));
    // clang-format off
    const struct { const char* sortie; juce::StringArray options; bool apercu; } cas[] = {
        { "fort.wav", { "--profile", "apple-music", "--target", "-12" }, true },
        { "fort.mp3", { "--target", "-11", "--ceiling", "0" }, false },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.sortie);
        const auto rapport = d ((juce::String (c.sortie) + ".json").toRawUTF8());
        juce::StringArray ligne { "render", d ("entree.wav").getFullPathName(), d (c.sortie).getFullPathName(), "--report",
                                  rapport.getFullPathName() };
        ligne.addArray (c.options);
        juce::String texte;
        ASSERT_EQ (lancerHote (ligne, texte, hote::Format::vst3, Flux::sortie), 0) << texte;
        const auto json = lireJson (rapport);
        const auto* passes = json["codecPasses"].getArray();
        ASSERT_NE (passes, nullptr);
        ASSERT_GE (passes->size(), 2) << texte;
        const auto clips = [&] (const juce::var& passe) {
            const auto& compte = c.apercu ? passe["previews"][0] : passe;
            return (int) compte["onSampleClips"] + (int) compte["interSampleClips"];
        };
        EXPECT_GT (clips (passes->getFirst()), 0) << juce::JSON::toString (json["codecPasses"]);
        EXPECT_EQ (clips (passes->getLast()), 0) << juce::JSON::toString (json["codecPasses"]);
        if (c.apercu)
        {
            const auto verdict = json["verdict"];
            EXPECT_EQ (echecs (verdict), "") << texte;
            const auto& controle = verdict["checks"][verdict["checks"].size() - 1];
            EXPECT_EQ (controle["name"].toString(), "clips through aac:256");
            EXPECT_EQ (controle["measured"].toString(), "0 on-sample, 0 inter-sample");
        }
    }
}

TEST (Profils, anAudiobookIsBroughtToAcxsRmsAndEachCheckItMissesFailsItsVerdict)
{
    Dossier d;
    struct Cas
    {
        const char* nom;
        double tete, queue, fondDb;
        const char* sortie;
        const char* echec; // the checks that fail; empty: it conforms
    };
    // clang-format off
    const Cas cas[] = {
        { "a chapter as ACX asks", 0.75, 2.0, -70.0, "a.mp3", "" },
        { "a loud room", 0.75, 2.0, -58.0, "b.mp3", "noise floor" },
        { "the voice at once", 0.2, 2.0, -70.0, "c.mp3", "room tone at the head" },
        { "cut at the last word", 0.75, 0.5, -70.0, "d.mp3", "room tone at the tail" },
        { "a WAV", 0.75, 2.0, -70.0, "e.wav", "format" },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto entree = d ((juce::String (c.sortie) + ".entree.wav").toRawUTF8());
        ASSERT_TRUE (ecrireWav (entree, chapitre (taux, c.tete, 3.0, c.queue, c.fondDb, -20.0), taux, 16));
        const auto rapport = d ((juce::String (c.sortie) + ".json").toRawUTF8());
        juce::String texte;
        const int code = lancerHote ({ "render", entree.getFullPathName(), d (c.sortie).getFullPathName(), "--profile", "acx", "--report",
                                       rapport.getFullPathName() },
                                     texte, hote::Format::vst3, Flux::sortie);
        const bool conforme = juce::String (c.echec).isEmpty();
        EXPECT_EQ (code, conforme ? 0 : 3) << texte;
        const auto json = lireJson (rapport);
        EXPECT_EQ (echecs (json["verdict"]), c.echec) << texte;
        EXPECT_TRUE (texte.contains (conforme ? "conforms to acx" : "does not conform to acx: " + juce::String (c.echec))) << texte;

        // Its RMS is ACX's middle, measured on the file as written, under its sample-peak bound.
        const auto& controles = *json["verdict"]["checks"].getArray();
        EXPECT_EQ (controles[0]["name"].toString(), "RMS");
        EXPECT_NEAR ((double) controles[0]["measured"], -20.0, 0.5) << "dB RMS";
        EXPECT_EQ (controles[1]["name"].toString(), "sample peak");
        EXPECT_LE ((double) controles[1]["measured"], -3.0) << "dBFS";
        EXPECT_EQ ((int) json["sampleRate"], 44100);
        if (juce::String (c.sortie).endsWith (".mp3"))
        {
            EXPECT_EQ (json["outputFormat"]["bitRate"].toString(), "192 kbit/s CBR");
        }
    }
}

TEST (Profils, aBatchWritesEachFileAsItsProfilesDeliverableUnderItsOwnName)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("chapitre.wav"), chapitre (taux, 0.75, 3.0, 2.0, -70.0, -20.0), 48000.0, 16));
    juce::String texte;
    EXPECT_EQ (lancerHote ({ "render", d ("chapitre.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--profile", "acx" }, texte,
                           hote::Format::vst3, Flux::sortie),
               0)
        << texte;
    EXPECT_TRUE (texte.contains ("chapitre.wav  done: gain ")) << texte;
    EXPECT_TRUE (texte.contains ("; conforms to acx")) << texte;
    // At ACX's 44.1 kHz, from an input at 48.
    juce::AudioBuffer<float> lu;
    double t = 0.0;
    ASSERT_TRUE (lireFichierAudio (d ("lot/chapitre.mp3"), lu, t).wasOk()) << texte;
    EXPECT_EQ (t, 44100.0);
    EXPECT_FALSE (d ("lot/chapitre.wav").exists());
}

TEST (Profils, aBatchExitsZeroWhenEveryFileConformsThreeWhenOneDoesNotAndOneWhenOneFails)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("doux.wav"), programme (3.0, -12.0f), taux));
    // So quiet that the Input's whole range leaves it under the target.
    ASSERT_TRUE (ecrireWav (d ("loin.wav"), programme (3.0, -40.0f), taux));
    ASSERT_TRUE (d ("casse.wav").replaceWithText ("not audio"));
    struct Cas
    {
        juce::StringArray entrees;
        juce::StringArray options;
        int code;
    };
    const Cas cas[] = {
        { { "doux.wav" }, {}, 0 },
        { { "doux.wav", "loin.wav" }, {}, 3 },
        // Done again with --resume: a file that does not conform is not kept as done.
        { { "doux.wav", "loin.wav" }, { "--resume" }, 3 },
        { { "doux.wav", "loin.wav", "casse.wav" }, {}, 1 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.entrees.joinIntoString (" ") + " " + c.options.joinIntoString (" "));
        // Each from nothing, but --resume, which takes what the run before it wrote.
        if (! c.options.contains ("--resume"))
        {
            ASSERT_TRUE (d ("lot").deleteRecursively() && d ("rapports").deleteRecursively());
        }
        juce::StringArray ligne { "render" };
        for (const auto& e : c.entrees)
            ligne.add (d (e.toRawUTF8()).getFullPathName());
        ligne.addArray ({ "-o", d ("lot").getFullPathName(), "--profile", "spotify", "--report", d ("rapports").getFullPathName() });
        ligne.addArray (c.options);
        juce::String texte;
        EXPECT_EQ (lancerHote (ligne, texte, hote::Format::vst3, Flux::sortie), c.code) << texte;

        const auto csv = lireCsv (d ("rapports/resume.csv").loadFileAsString());
        ASSERT_GE (csv.size(), 2u);
        const int conforme = csv[0].indexOf ("verdict.conforms"), statut = csv[0].indexOf ("status");
        ASSERT_GE (conforme, 0);
        for (size_t i = 1; i < csv.size(); ++i)
        {
            const auto& rang = csv[i];
            if (rang[0].endsWith ("casse.wav"))
                EXPECT_EQ (rang[statut], "failed");
            else
            {
                const bool doux = rang[0].endsWith ("doux.wav");
                EXPECT_EQ (rang[conforme], doux ? "true" : "false") << rang[0];
                EXPECT_EQ (rang[statut], doux ? (c.options.contains ("--resume") ? "kept" : "done") : "does not conform") << rang[0];
            }
        }
        if (c.code == 3)
        {
            EXPECT_TRUE (texte.contains ("loin.wav  DOES NOT CONFORM: loudness -")) << texte;
        }
    }
}

TEST (Profils, analyseWithAProfilePredictsEachFilesRenderAndVerdictAsOneJsonObjectALine)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("doux.wav"), programme (4.0, -12.0f), taux));
    ASSERT_TRUE (ecrireWav (d ("loin.wav"), programme (4.0, -40.0f), taux));
    ASSERT_TRUE (d ("casse.wav").replaceWithText ("not audio"));
    juce::String texte;
    EXPECT_EQ (executerHote ({ "analyse", d ("doux.wav").getFullPathName(), d ("casse.wav").getFullPathName(), d ("loin.wav").getFullPathName(),
                               "--profile", "spotify", "--json" },
                             texte, Flux::sortie),
               1)
        << "a file that cannot be read fails the run, after the others: " << texte;
    const auto lignes = juce::StringArray::fromLines (texte.trimEnd());
    ASSERT_EQ (lignes.size(), 2) << texte;
    std::vector<juce::var> objets;
    for (const auto& l : lignes)
    {
        juce::var v;
        ASSERT_TRUE (juce::JSON::parse (l, v).wasOk()) << l;
        objets.push_back (v);
    }
    EXPECT_TRUE (objets[0]["file"].toString().endsWith ("doux.wav"));
    EXPECT_TRUE ((bool) objets[0]["verdict"]["conforms"]) << lignes[0];
    EXPECT_NEAR ((double) objets[0]["predicted"]["integratedLufs"], -14.0, 0.1) << lignes[0];
    EXPECT_LE ((double) objets[0]["predicted"]["truePeakDbtp"], -1.0) << lignes[0];
    EXPECT_TRUE (objets[1]["file"].toString().endsWith ("loin.wav"));
    EXPECT_FALSE ((bool) objets[1]["verdict"]["conforms"]) << lignes[1];
    EXPECT_EQ (echecs (objets[1]["verdict"]), "loudness") << lignes[1];

    // The gain predicted is the one a render to spotify's target and ceiling chooses (without
    // the passes through the codecs the profile checks, which may lower the ceiling further);
    // nothing was written meanwhile.
    EXPECT_EQ (d.dossier.getNumberOfChildFiles (juce::File::findFiles), 3);
    ASSERT_EQ (lancerHote ({ "render", d ("doux.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--target", "-14", "--ceiling", "-1",
                             "--report", d ("sortie.json").getFullPathName() },
                           texte, hote::Format::vst3, Flux::sortie),
               0)
        << texte;
    const auto rapport = lireJson (d ("sortie.json"));
    EXPECT_NEAR ((double) rapport["settings"]["entree"] + (double) rapport["settings"]["hostGainDb"], (double) objets[0]["gainDb"], 0.05);
    EXPECT_NEAR ((double) rapport["output"]["integratedLufs"], (double) objets[0]["predicted"]["integratedLufs"], 0.1);

    // An audiobook's prediction: its levels after the gain, and the verdict they would get.
    ASSERT_TRUE (ecrireWav (d ("chapitre.wav"), chapitre (taux, 0.75, 3.0, 2.0, -58.0, -26.0), taux, 16));
    EXPECT_EQ (executerHote ({ "analyse", d ("chapitre.wav").getFullPathName(), "--profile", "acx", "--json" }, texte, Flux::sortie), 3) << texte;
    juce::var v;
    ASSERT_TRUE (juce::JSON::parse (texte.trimEnd(), v).wasOk()) << texte;
    EXPECT_NEAR ((double) v["predicted"]["rmsDb"], -20.0, 0.1) << texte;
    EXPECT_EQ (echecs (v["verdict"]), "noise floor") << texte;
}
}
