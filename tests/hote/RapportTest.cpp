// The host's report of a file rendered: its JSON, its line of the CSV summary, written whole.
#include "Fichiers.h"
#include "helpers/LocaleVirgule.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/rapport/Rapport.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
hote::RapportFichier exemple()
{
    hote::RapportFichier r;
    r.entree = juce::File ("/musique/piste.wav");
    r.sortie = juce::File ("/musique/sortie/piste.wav");
    r.mesuresEntree = { -18.256, 6.04, -12.5, -14.0, -0.3, -0.5 };
    r.mesuresSortie = { -14.004, 5.1, -9.0, -11.25, -1.02, -1.1 };
    r.moteur = { -1.0, 3, 1, 2.5, 1.25 };
    // The last figure, the host gain, is a tiny negative that rounds to zero, to check that it
    // prints as 0.00 and not -0.00.
    r.reglages = { { 3.5f, -1.0f, 70.0f, 30.0f, true }, -0.001 };
    // The message holds a comma, so it also puts the CSV quoting to work.
    r.cible = hote::ResultatCible { -14.0, -1.0, true, "Reached -14.0 LUFS, true peak -1.0 dBTP" };
    r.latence = 412;
    r.duree = 185.25;
    r.taux = 48000.0;
    r.nbCanaux = 2;
    r.secondesCalcul = 1.23456;
    return r;
}

// The fields of one CSV line.
juce::StringArray champs (const juce::String& ligne)
{
    // Only the first line read is kept. Text with no line gives an empty array, which the size
    // checks in the tests then catch.
    const auto lignes = lireCsv (ligne);
    return lignes.empty() ? juce::StringArray() : lignes[0];
}

// Follows a dotted path one key at a time, so "output.truePeakDbtp" reads
// objet["output"]["truePeakDbtp"]. A key that isn't there gives a void value, just as a JSON null
// does.
juce::var lire (const juce::var& objet, const char* chemin)
{
    juce::var v = objet;
    for (const auto& cle : juce::StringArray::fromTokens (chemin, ".", ""))
        v = v[juce::Identifier (cle)];
    return v;
}
}

TEST (Rapport, writesEveryFigureWithPointDecimalsUnderACommaLocale)
{
    // Must be set before the report is rendered, so that any formatting that follows the locale
    // would print -18,26.
    LocaleVirgule locale;
    const auto r = exemple();
    const auto json = hote::enJson (r);
    // The raw text is searched because parsing would hide the number of decimals: 185.25 and
    // 185.250 give the same value.
    for (const char* attendu : { "\"integratedLufs\": -18.26", "\"integratedLufs\": -14.00", "\"durationSeconds\": 185.250",
                                 "\"elapsedSeconds\": 1.235", "\"sampleRate\": 48000", "\"entree\": 3.5", "\"caractere\": 70",
                                 "\"delta\": 1", "\"hostGainDb\": 0.00", "\"maxLimitDb\": 1.25", "\"reached\": true" })
        EXPECT_TRUE (json.contains (attendu)) << "expected " << attendu << " in " << json;

    juce::var objet;
    ASSERT_TRUE (juce::JSON::parse (json, objet).wasOk()) << json;
    EXPECT_EQ (lire (objet, "inputFile").toString(), "/musique/piste.wav");
    EXPECT_EQ ((double) lire (objet, "output.truePeakDbtp"), -1.02);
    EXPECT_EQ ((int) lire (objet, "engine.ghostPeaks"), 1);
    EXPECT_EQ ((int) lire (objet, "latencySamples"), 412);
    EXPECT_EQ (lire (objet, "target.message").toString(), r.cible->message);

    // Columns are found by their name in the header, so adding or moving one doesn't break these
    // checks. An unknown name gives index -1, which reads as an empty string and fails against the
    // expected value.
    const auto entete = champs (hote::enteteCsv()), ligne = champs (hote::ligneCsv (r));
    // A decimal comma left unquoted would split a figure in two and make the line longer than the
    // header.
    ASSERT_EQ (ligne.size(), entete.size()) << hote::ligneCsv (r);
    EXPECT_EQ (ligne[entete.indexOf ("input.integratedLufs")], "-18.26");
    EXPECT_EQ (ligne[entete.indexOf ("durationSeconds")], "185.250");
    EXPECT_EQ (ligne[entete.indexOf ("settings.caractere")], "70");
    EXPECT_EQ (ligne[entete.indexOf ("target.reached")], "true");
}

TEST (Rapport, anUnmeasuredFigureAndAMissingTargetAreNullNeverInfinity)
{
    auto r = exemple();
    r.mesuresSortie = {}; // silence: every figure -infinity
    // With the NAN below, this covers both kinds of non-finite value, in groups that otherwise
    // hold ordinary figures.
    r.moteur.creteVraie = -INFINITY;
    r.reglages.gainHote = NAN;
    r.cible.reset();
    const auto json = hote::enJson (r);
    // Looks for inf or nan only where a value starts, after a colon or comma, with or without a
    // sign. The same letters within a quoted key or message don't count.
    EXPECT_FALSE (std::regex_search (json.toStdString(), std::regex (R"([:,]\s*[-+]?(inf|nan))", std::regex::icase))) << json;
    EXPECT_TRUE (json.contains ("\"target\": null")) << json;

    juce::var objet;
    ASSERT_TRUE (juce::JSON::parse (json, objet).wasOk()) << json;
    for (const char* chemin : { "output.integratedLufs", "output.loudnessRangeLu", "output.maxShortTermLufs", "output.truePeakDbtp",
                                "output.samplePeakDbfs", "engine.truePeakDbtp", "settings.hostGainDb" })
        EXPECT_TRUE (lire (objet, chemin).isVoid()) << chemin << " should be null in " << json;
    EXPECT_EQ ((double) lire (objet, "input.integratedLufs"), -18.26) << "what was measured stays";

    const auto entete = champs (hote::enteteCsv()), ligne = champs (hote::ligneCsv (r));
    ASSERT_EQ (ligne.size(), entete.size());
    // What is null in the JSON is an empty field in the CSV, and a missing target still keeps its
    // columns.
    for (const char* colonne : { "output.integratedLufs", "target.lufs", "target.reached", "target.message" })
        EXPECT_EQ (ligne[entete.indexOf (colonne)], "") << colonne;
}

// A render held to its ceiling as decoded gives each pass: in the JSON an array, in the CSV one
// column a figure, the passes in order; a render that decoded nothing gives none, not a pass.
TEST (Rapport, givesEachPassHeldToTheCeilingAsDecoded)
{
    LocaleVirgule locale;
    auto r = exemple();
    // The second pass and some previews leave out their trailing clip counts, which must then be
    // reported as 0.
    r.passesCodec = { { -1.0, 0.42, -13.96, { { "vorbis:q5", 0.42, -14.01, 7, 30 }, { "aac:256", -1.2, -14.0 } }, 3, 12 },
                      { -2.5, -1.04, -14.02, { { "vorbis:q5", -1.04, -14.03 }, { "aac:256", -2.1, -14.02, 0, 2 } } } };
    juce::var objet;
    ASSERT_TRUE (juce::JSON::parse (hote::enJson (r), objet).wasOk()) << hote::enJson (r);
    // Null if the value isn't an array, hence the assertion before it is dereferenced. It points
    // into objet, so don't use it once objet is parsed again below.
    const auto* passes = objet["codecPasses"].getArray();
    ASSERT_NE (passes, nullptr);
    ASSERT_EQ (passes->size(), 2);
    EXPECT_EQ ((double) (*passes)[1]["ceilingDbtp"], -2.5);
    EXPECT_EQ ((double) (*passes)[1]["decodedTruePeakDbtp"], -1.04);
    EXPECT_EQ ((double) (*passes)[0]["decodedLufs"], -13.96);
    EXPECT_EQ ((*passes)[1]["previews"][1]["codec"].toString(), "aac:256");
    EXPECT_EQ ((double) (*passes)[1]["previews"][1]["decodedTruePeakDbtp"], -2.1);
    // The clips as afclip counts them, the output's own and each preview's.
    EXPECT_EQ ((int) (*passes)[0]["onSampleClips"], 3);
    EXPECT_EQ ((int) (*passes)[0]["interSampleClips"], 12);
    EXPECT_EQ ((int) (*passes)[1]["onSampleClips"], 0);
    EXPECT_EQ ((int) (*passes)[0]["previews"][0]["onSampleClips"], 7);
    EXPECT_EQ ((int) (*passes)[0]["previews"][0]["interSampleClips"], 30);
    EXPECT_EQ ((int) (*passes)[1]["previews"][1]["interSampleClips"], 2);
    EXPECT_TRUE (hote::enJson (r).contains ("\"decodedTruePeakDbtp\": 0.42")) << hote::enJson (r);

    const auto entete = champs (hote::enteteCsv()), ligne = champs (hote::ligneCsv (r));
    ASSERT_EQ (ligne.size(), entete.size()) << hote::ligneCsv (r);
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.count")], "2");
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.ceilingsDbtp")], "-1.00; -2.50");
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.decodedTruePeaksDbtp")], "0.42; -1.04");
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.decodedLufs")], "-13.96; -14.02");
    // Semicolons separate passes and commas the previews within one, so this field has to be
    // quoted in the CSV.
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.previewTruePeaksDbtp")], "vorbis:q5 0.42, aac:256 -1.20; vorbis:q5 -1.04, aac:256 -2.10");
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.onSampleClips")], "3; 0");
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.interSampleClips")], "12; 0");
    // Each preview gives its clips on samples, then those between samples: 7/30 is 7 and 30.
    EXPECT_EQ (ligne[entete.indexOf ("codecPasses.previewClips")], "vorbis:q5 7/30, aac:256 0/0; vorbis:q5 0/0, aac:256 0/2");

    r.passesCodec.clear();
    ASSERT_TRUE (juce::JSON::parse (hote::enJson (r), objet).wasOk());
    EXPECT_EQ (objet["codecPasses"].size(), 0);
    // With no pass the count is empty rather than 0.
    EXPECT_EQ (champs (hote::ligneCsv (r))[entete.indexOf ("codecPasses.count")], "");
}

TEST (Rapport, csvQuotesAFileNameHoldingACommaOrAQuote)
{
    auto r = exemple();
    r.entree = juce::File ("/musique/Live, \"Paris\".wav");
    const auto ligne = hote::ligneCsv (r);
    // A field with a comma or quote is wrapped in quotes and its inner quotes are doubled; the
    // plain output path stays bare.
    EXPECT_TRUE (ligne.startsWith ("\"/musique/Live, \"\"Paris\"\".wav\",/musique/sortie/piste.wav,")) << ligne;
    EXPECT_TRUE (ligne.endsWith ("\r\n"));
    // Reading the line back must restore the name and leave the number of fields unchanged.
    const auto lus = champs (ligne);
    ASSERT_EQ (lus.size(), champs (hote::enteteCsv()).size()) << ligne;
    EXPECT_EQ (lus[0], r.entree.getFullPathName());
    EXPECT_EQ (lus[lus.size() - 1], r.cible->message);
}

TEST (Rapport, aFileIsWrittenWholeOrLeftAsItWas)
{
    Dossier d;
    ASSERT_TRUE (hote::ecrireTexte (d ("rapport.json"), "premier").wasOk());
    ASSERT_TRUE (hote::ecrireTexte (d ("rapport.json"), "second").wasOk());
    EXPECT_EQ (d ("rapport.json").loadFileAsString(), "second");

    // The parent folder doesn't exist, so the write has to fail and report it.
    const auto echec = hote::ecrireTexte (d ("absent").getChildFile ("rapport.json"), "x");
    EXPECT_TRUE (echec.failed());
    EXPECT_TRUE (echec.getErrorMessage().startsWith ("cannot write")) << echec.getErrorMessage();
    // The one entry left is the first rapport.json, so the failed write didn't create the missing
    // folder either.
    EXPECT_EQ (d.dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file is left behind";
}
