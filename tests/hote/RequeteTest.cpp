// The request a batch hands each child: its JSON reads back to the same request whatever its
// paths and numbers, a bad one is refused in one line, the settings of the command line are read
// once by the parent, and the journal's key follows every setting of the request.
#include "Fichiers.h"
#include "hote/commandes/Commandes.h"
#include "hote/fichiers/Octets.h"
#include "hote/lot/Lot.h"
#include "hote/lot/PlanLot.h"
#include "hote/masterisation/Requete.h"
#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace
{
// Checks a render request from its JSON text up to the batch that hands it to a child process. The
// tests start from a small valid request or batch demand, change a copy case by case, and look at
// what writing, reading, planning or running it gives. Two tests work in memory on the writer and
// the reader. Two others run the host and look at its exit code, messages and output files. The
// last plans a batch without rendering and compares the keys of its first file. Tables pair each
// change with a name or an expected message, so a failure tells which case broke.
hote::Requete requeteSimple()
{
    hote::Requete r;
    r.module = juce::File ("/usr/lib/vst3/Orvane.vst3");
    r.entree = juce::File ("/music/in.wav");
    r.sortie = juce::File ("/music/out/in.wav");
    return r;
}

/** The render command of the host's table, whose options' ranges a request keeps to. */
const outils::Commande& rendu()
{
    for (const auto& c : hote::programmeHote().commandes)
        if (juce::String (c.nom) == "render")
            return c;
    // The function returns a reference, so there is nothing to hand back when the table has no
    // such command. Aborting ends the whole test program at once instead of letting the reader
    // work with a bad command.
    std::abort();
}

// The size goes along with the bytes, so the reader gets exactly what the case holds, with no
// terminating zero: the empty case arrives as 0 bytes, and a text cut short really ends where it
// is cut.
juce::Result lire (const std::string& json, hote::Requete& r)
{
    return hote::lireRequete (juce::MemoryBlock (json.data(), json.size()), rendu(), r);
}

/** The variable that tells the host it is a batch's child, set for one test with this process as
    the parent, and removed afterwards. */
struct CommeEnfantDuLot
{
    // The final 1 overwrites a value already in the environment. The change holds for the whole
    // test process, and processes started while this object lives inherit it, so its scope decides
    // which runs count as a batch's children.
    CommeEnfantDuLot() { ::setenv (hote::variableSuivi, std::to_string (::getpid()).c_str(), 1); }
    // Without this, later tests in the same process would still pass for a batch, and a check that
    // a request is refused outside one would fail depending on the order of the tests.
    ~CommeEnfantDuLot() { ::unsetenv (hote::variableSuivi); }
};
}

// Each case goes through the writer, the reader and the writer again. The request is compared with
// its original three ways: as an object, by the raw bytes of its two audio paths, and by its
// second JSON text. The last part checks the spelling of the numbers, which a round trip alone
// cannot: a writer and a reader can agree on an odd form.
TEST (Requete, everyRequestReadsBackFromItsJsonAsItWasAndWritesTheSameText)
{
    struct Cas
    {
        const char* nom;
        // Edits a request that already has its three files, so a case states just what sets it
        // apart.
        std::function<void (hote::Requete&)> preparer;
    };
    using mirelda::autoreglage::Visee;
    const Cas cas[] = {
        { "nothing but the files", [] (hote::Requete&) {} },
        { "a target with decimals, a snapped ceiling, reports",
          [] (hote::Requete& r) {
              r.plafond = -1.2999999523162842; // -1.3 as the ceiling's float step gives it
              // The target carries its own copy of the ceiling beside the request's, so the
              // ceiling is set first and then copied. The two have to agree for the request to
              // compare equal once read back.
              r.visee = Visee { -14.05, r.plafond, true };
              r.rapport = juce::File ("/r/in.json");
              r.image = juce::File ("/i/in.png");
          } },
        { "the target a command line reads, through a float",
          [] (hote::Requete& r) { r.visee = Visee { (double) -14.05f, r.plafond, true }; } },
        { "an album's gain beside its target",
          [] (hote::Requete& r) {
              r.visee = Visee { -16.0, r.plafond, true };
              r.gain = -3.2;
          } },
        { "a fixed gain, no target, bits and block", [] (hote::Requete& r) {
             // 0.1 has no exact binary form, so this passes only if the text written leads back to
             // the very same double.
             r.gain = 0.1;
             r.bits = 16;
             // The largest block the reader accepts, so the round trip also covers the upper bound
             // of the range.
             r.tailleBloc = 65536;
         } },
        { "shaped dither", [] (hote::Requete& r) {
             r.bits = 16;
             r.dither = hote::ModeDither::faconne;
         } },
        { "a rate and dual mono", [] (hote::Requete& r) {
             r.taux = 44100;
             r.doubleMono = true;
         } },
        { "no tags", [] (hote::Requete& r) { r.sansEtiquettes = true; } },
        { "loudness tags", [] (hote::Requete& r) { r.etiquettesSonie = hote::SchemaSonie::r128; } },
        { "an album's figures", [] (hote::Requete& r) {
             r.visee = Visee { -14.0, r.plafond, true };
             r.gain = -2.1;
             // The quotes inside the line must be escaped in the JSON, or the string would end at
             // the first of them.
             r.album = hote::AlbumDecide { hote::RegleAlbum::plusForte, -14.03, "-14.0 LUFS reached \"at\" -2.1 dB" };
         } },
        { "a codec and a bit rate", [] (hote::Requete& r) {
             r.codec = "opus";
             r.debit = "96k";
         } },
        { "preview codecs", [] (hote::Requete& r) { r.codecsApercu = { "vorbis:q5", "aac:256" }; } },
        { "a profile and the codecs to check through", [] (hote::Requete& r) {
             r.profil = "acx";
             r.codecsApercu = { "vorbis:q5", "aac:256" };
         } },
        { "Auto and settings", [] (hote::Requete& r) {
             r.automatique = true;
             // 33.3f is really about 33.2999992, so the value must come back to the same float and
             // not just to a close one. A negative zero is in the list as a value with a sign but
             // no size.
             r.reglages = { { "entree", 0.1f }, { "caractere", 33.3f }, { "douceur", -0.0f }, { "delta", 1.0f } };
         } },
        { "non-ASCII names", [] (hote::Requete& r) {
             r.entree = juce::File (juce::String::fromUTF8 ("/musique/Caf\xc3\xa9 \xf0\x9f\x8e\xb5.wav"));
             r.sortie = juce::File (juce::String::fromUTF8 ("/sortie/\xe6\x97\xa5\xe6\x9c\xac.wav"));
         } },
        { "bytes that are not UTF-8, control bytes, quotes", [] (hote::Requete& r) {
             // Here 0xE9 is followed by a space, which is no valid UTF-8 sequence. A file name on
             // Linux may still hold it, so the path is built from bytes and must come back with
             // the same ones, although the JSON itself has to be valid UTF-8.
             r.entree = juce::File (hote::depuisOctets ("/m/Caf\xe9 \"x\"\\.wav"));
             r.sortie = juce::File (hote::depuisOctets ("/o/new\nline\t\x7f\xff.wav"));
             // These three bytes follow the UTF-8 pattern for 0xDCE9, a lone surrogate, which
             // UTF-8 forbids. They must come back as three bytes and not merge into one character
             // or one byte.
             r.rapport = juce::File (hote::depuisOctets ("/o/a\xed\xb3\xa9.json"));
         } },
    };
    for (const auto& c : cas)
    {
        auto r = requeteSimple();
        c.preparer (r);
        const auto json = hote::enJson (r);
        EXPECT_EQ (json.indexOfAnyOf ("\r\n"), -1) << c.nom << ": one line expected, got " << json;
        EXPECT_TRUE (hote::estUtf8 (json)) << c.nom << ": " << hote::lisible (json);
        hote::Requete lue;
        // The byte count leaves out the terminating zero, so the reader is given the JSON text
        // alone.
        const auto resultat = hote::lireRequete (juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8()), rendu(), lue);
        // An assertion rather than an expectation: after a refusal there is no request worth
        // comparing, so the test stops here.
        ASSERT_TRUE (resultat.wasOk()) << c.nom << ": " << resultat.getErrorMessage() << " in " << json;
        EXPECT_TRUE (lue == r) << c.nom << ": " << json << " read back as " << hote::enJson (lue);
        EXPECT_EQ (hote::octets (lue.entree.getFullPathName()), hote::octets (r.entree.getFullPathName())) << c.nom;
        EXPECT_EQ (hote::octets (lue.sortie.getFullPathName()), hote::octets (r.sortie.getFullPathName())) << c.nom;
        EXPECT_EQ (hote::enJson (lue), json) << c.nom;
    }

    // The numbers as a reader expects them, exact and locale-free.
    auto r = requeteSimple();
    r.visee = Visee { -14.05, -1.0, true };
    r.gain = 0.1;
    r.reglages = { { "caractere", 33.3f } };
    const auto json = hote::enJson (r);
    // The comma belongs to the check: it proves that the number ends there, so a longer spelling
    // such as -14.050000000000001 would not match.
    EXPECT_TRUE (json.contains ("\"targetLufs\": -14.05,")) << json;
    EXPECT_TRUE (json.contains ("\"gainDb\": 0.1,")) << json;
    EXPECT_TRUE (json.contains ("\"ceilingDbtp\": -1,")) << json;
    // The setting is a float, and widened to a double it would print as 33.29999923706055. The
    // text must be the short decimal that leads back to the same float.
    EXPECT_TRUE (json.contains ("\"settings\": {\"caractere\": 33.3}")) << json;
}

TEST (Requete, aBadRequestIsRefusedInOneLineThatSaysWhy)
{
    // The closing brace is left off on purpose. A case can add fields through avec, stop here to
    // make a truncated text, or close the object itself and put something after it. For instance,
    // avec with "bits": true gives the three paths, then that field, then the brace.
    const std::string debut = R"({"module": "/m.vst3", "input": "/in.wav", "output": "/out.wav")";
    const auto avec = [&] (const std::string& champs) { return debut + ", " + champs + "}"; };
    struct Cas
    {
        std::string json;
        // A part of the message, looked for anywhere in it, so the text around it may change
        // without breaking the case.
        const char* extrait;
    };
    const Cas cas[] = {
        { "", "not a request" },
        { debut, "not a request" }, // cut short
        { "[1, 2]", "not a JSON object" },
        { "{\"module\": \"/m.vst3\", \"input\": \"/in.wav\"}", "missing \"output\"" },
        { avec (R"("blockSize": 0)"), "\"blockSize\" needs a whole number of samples from 1 to 65536, not 0" },
        { avec (R"("blockSize": 70000)"), "\"blockSize\" needs a whole number of samples from 1 to 65536" },
        { avec (R"("blockSize": 512.5)"), "\"blockSize\" must be a whole number" },
        { avec (R"("blockSize": "512")"), "\"blockSize\" must be a whole number" },
        { avec (R"("bits": true)"), "\"bits\" must be a whole number" },
        { avec (R"("targetLufs": "nan")"), "\"targetLufs\" must be a number" },
        { avec (R"("targetLufs": "-inf")"), "\"targetLufs\" must be a number" },
        { avec (R"("targetLufs": NaN)"), "not a request" },
        { avec (R"("targetLufs": 1e999)"), "\"targetLufs\" needs a loudness in LUFS from -70 to 0" },
        { avec (R"("targetLufs": 3)"), "\"targetLufs\" needs a loudness in LUFS from -70 to 0, not 3" },
        { avec (R"("ceilingDbtp": -7)"), "\"ceilingDbtp\" needs a ceiling in dBTP" },
        { avec (R"("gainDb": 99999999999999999999)"), "not a request" },
        { avec (R"("auto": 1)"), "\"auto\" must be true or false" },
        { avec (R"("noTags": "yes")"), "\"noTags\" must be true or false" },
        { avec (R"("dither": "rpdf")"), "\"dither\" must be \"tpdf\", \"shaped\" or \"none\"" },
        { avec (R"("dither": 1)"), "\"dither\" must be \"tpdf\", \"shaped\" or \"none\"" },
        { avec (R"("rate": 7999)"), "\"rate\" needs a sample rate from 8000 to 384000 Hz, not 7999" },
        { avec (R"("rate": 44100.5)"), "\"rate\" must be a whole number" },
        { avec (R"("dualMono": "yes")"), "\"dualMono\" must be true or false" },
        { avec (R"("codec": 3)"), "\"codec\" must be a word" },
        { avec (R"("bitrate": "")"), "\"bitrate\" must be a word" },
        { avec (R"("previewCodecs": "aac")"), "\"previewCodecs\" must be an array of codecs" },
        { avec (R"("previewCodecs": [3])"), "\"previewCodecs\" must be an array of codecs" },
        { avec (R"("previewCodecs": ["aac:256", "flac"])"), "--preview-codec flac: the codecs previewed are" },
        { avec (R"("profile": "tidal")"), "\"profile\" must be one of spotify, apple-music" },
        { avec (R"("profile": 3)"), "\"profile\" must be one of" },
        { avec (R"("volume": 3)"), "unknown key \"volume\"" },
        { avec (R"("loudnessTags": "ebu")"), "\"loudnessTags\" must be \"replaygain\" or \"r128\"" },
        { avec (R"("albumRule": "loudest")"), "\"albumLufs\" must be a loudness in LUFS, with the album's other keys" },
        { avec (R"("albumRule": "peak", "albumLufs": -14, "albumLine": "x")"), "\"albumRule\" must be \"integrated\" or \"loudest\"" },
        { avec (R"("albumRule": "loudest", "albumLufs": -14)"), "\"albumLine\" must be a line of text" },
        { avec (R"("settings": {"volume": 3})"), "unknown parameter ID: volume" },
        { avec (R"("settings": {"entree": "3"})"), "value of entree must be a finite number" },
        { avec (R"("settings": [3])"), "\"settings\" must be an object" },
        { avec (R"("report": "rel/a.json")"), "\"report\" must be a full path" },
        { avec (R"("image": 3)"), "\"image\" must be a path" },
        { avec (R"("image": "/a\ud800.png")"), "\"image\" holds a UTF-16 surrogate" },
        { avec (R"("input": "/other.wav")"), "\"input\" is given twice" },
        { avec (std::string (100, '[') + std::string (100, ']')), "nested too deep" },
        { debut + ", \"report\": \"/r\xe9.json\"}", "not UTF-8" },
        { debut + "} trailing", "not a request" },
        { avec (R"("image": 'a.png')"), "not a request" },
    };
    for (const auto& c : cas)
    {
        auto r = requeteSimple();
        // Set apart from the simple request, so that a reader which resets or half fills its
        // destination before refusing shows in the comparison with the copy.
        r.tailleBloc = 777;
        const auto avant = r;
        const auto resultat = lire (c.json, r);
        EXPECT_TRUE (resultat.failed()) << c.json;
        EXPECT_TRUE (resultat.getErrorMessage().contains (c.extrait)) << c.json << ": expected \"" << c.extrait << "\", got "
                                                                      << resultat.getErrorMessage();
        EXPECT_EQ (resultat.getErrorMessage().indexOfAnyOf ("\r\n"), -1) << c.json;
        EXPECT_TRUE (r == avant) << c.json << ": a refused request changed what it was read into";
    }
}

TEST (Requete, aBatchsChildTakesItsRequestAndNothingElse)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (48000.0, 0.3), 48000.0));
    auto r = requeteSimple();
    r.module = moduleConstruit();
    r.entree = d ("entree.wav");
    r.sortie = d ("requete.wav");
    r.reglages = { { "entree", 6.5f }, { "caractere", 70.0f } };
    ASSERT_TRUE (d ("requete.json").replaceWithText (hote::enJson (r)));
    // The two other paths are well formed, so the module is the one thing to complain about.
    d ("mauvaise.json").replaceWithText ("{\"module\": 3, \"input\": \"/a.wav\", \"output\": \"/b.wav\"}");

    juce::String texte;
    EXPECT_EQ (executerHote ({ "render", "--request", d ("requete.json").getFullPathName() }, texte, Flux::erreurs), 2);
    EXPECT_TRUE (texte.contains ("--request is how a batch hands a file to its child")) << texte;
    EXPECT_FALSE (d ("requete.wav").exists()) << "a request outside a batch was rendered, unchecked";

    // Declared after the refusal above, which needs the variable unset, and kept until the end of
    // the test for the runs below.
    const CommeEnfantDuLot enfant;
    EXPECT_EQ (executerHote ({ "render", "--request", d ("mauvaise.json").getFullPathName() }, texte, Flux::erreurs), 2);
    EXPECT_EQ (sansAssertions (texte).trim(), "orvane-hote: " + d ("mauvaise.json").getFullPathName() + ": \"module\" must be a path, as a string");
    EXPECT_EQ (executerHote ({ "render", "--request", d ("requete.json").getFullPathName(), "--block", "64" }, texte, Flux::erreurs), 2);
    EXPECT_TRUE (texte.contains ("not --block")) << texte;

    // What the request says renders as the same settings on the command line do, sample for sample.
    ASSERT_EQ (executerHote ({ "render", "--request", d ("requete.json").getFullPathName() }, texte), 0) << texte;
    // The settings come in the opposite order to the request's, so equal files also show that
    // their order does not matter. 6.5 and 70 are exact as floats, which leaves no rounding to
    // tell the two ways apart.
    ASSERT_EQ (lancerHote ({ "render", d ("entree.wav").getFullPathName(), d ("ligne.wav").getFullPathName(), "caractere=70", "entree=6.5" },
                           texte),
               0)
        << texte;
    juce::MemoryBlock parRequete, parLigne;
    // Both loads must succeed first: two blocks left empty would compare equal and prove nothing.
    ASSERT_TRUE (d ("requete.wav").loadFileAsData (parRequete) && d ("ligne.wav").loadFileAsData (parLigne));
    EXPECT_TRUE (parRequete == parLigne) << "the request's render differs from the command line's";
}

TEST (Requete, aBadSettingIsRefusedByTheBatchBeforeAnyChildStarts)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("a.wav"), signaux::genererSignal (48000.0, 0.2), 48000.0));
    struct Cas
    {
        const char* reglage;
        const char* erreur;
    };
    // The valid caractere=20 comes before each of these, so the refusal is due to the second
    // setting. The word nan counts as no number here, although C's own parsing functions accept
    // it.
    for (const auto& c : { Cas { "volume=3", "orvane-hote: unknown parameter ID: volume" },
                           Cas { "entree=abc", "orvane-hote: value of entree is not a number: \"abc\"" },
                           Cas { "entree=nan", "orvane-hote: value of entree is not a number: \"nan\"" } })
    {
        juce::String erreurs;
        EXPECT_EQ (lancerHote ({ "render", d ("a.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "caractere=20", c.reglage },
                               erreurs, hote::Format::vst3, Flux::erreurs),
                   2)
            << c.reglage;
        EXPECT_EQ (sansAssertions (erreurs).trim(), c.erreur);
        // The output folder does not exist beforehand, so its absence shows that the refusal came
        // before any of the batch's work on disk.
        EXPECT_FALSE (d ("lot").exists()) << c.reglage << ": the batch began its work";
    }
}

TEST (Requete, theJournalsKeyFollowsEverySettingOfTheRequestAndOnlyThem)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("a.wav"), signaux::genererSignal (48000.0, 0.2), 48000.0));
    ASSERT_TRUE (ecrireWav (d ("b.wav"), signaux::genererSignal (48000.0, 0.3), 48000.0));
    // Builds a new demand at each call, so a change made for one case never reaches the next.
    const auto base = [&] {
        hote::DemandeLot l;
        l.commune.module = juce::File ("/m/Orvane.vst3");
        l.commune.visee = mirelda::autoreglage::Visee { -14.0, -1.0, true };
        l.commune.reglages = { { "caractere", 70.0f } };
        l.entrees = { d ("a.wav").getFullPathName(), d ("b.wav").getFullPathName() };
        l.dossier = d ("lot");
        return l;
    };
    // The key of the first input, a.wav. A change to b.wav can therefore show here only if the key
    // of one file takes in the others.
    const auto cle = [] (const hote::DemandeLot& l) { return hote::planifier (l)[0].empreinte; };
    // Taken while a.wav has its first content. The table of cases must run before that file is
    // rewritten, or each key would differ because of the input and the cases would prove nothing.
    const auto reference = cle (base());
    EXPECT_EQ (cle (base()), reference) << "the same request, another key";
    {
        auto l = base();
        l.force = true;
        l.paralleles = 7;
        EXPECT_EQ (cle (l), reference) << "--force and -j are no settings of a file";
    }

    struct Cas
    {
        const char* nom;
        std::function<void (hote::DemandeLot&)> changer;
    };
    // Cases change what their name says and leave the rest of the demand as it was, except where
    // settings go together: the ceiling moves in the request and in its target, and the gain takes
    // the target's place. Writing through visee relies on the target that base sets.
    const Cas cas[] = {
        { "module", [] (hote::DemandeLot& l) { l.commune.module = juce::File ("/m/Orvane.lv2"); } },
        { "block", [] (hote::DemandeLot& l) { l.commune.tailleBloc = 256; } },
        { "bits", [] (hote::DemandeLot& l) { l.commune.bits = 24; } },
        { "dither", [] (hote::DemandeLot& l) { l.commune.dither = hote::ModeDither::aucun; } },
        { "codec", [] (hote::DemandeLot& l) { l.commune.codec = "alac"; } },
        { "bitrate", [] (hote::DemandeLot& l) { l.commune.debit = "v2"; } },
        { "target", [] (hote::DemandeLot& l) { l.commune.visee->cible = -14.1; } },
        { "no target but a gain", [] (hote::DemandeLot& l) {
             l.commune.visee.reset();
             l.commune.gain = 0.0;
         } },
        { "ceiling", [] (hote::DemandeLot& l) { l.commune.plafond = l.commune.visee->plafond = -1.1; } },
        { "auto", [] (hote::DemandeLot& l) { l.commune.automatique = true; } },
        { "rate", [] (hote::DemandeLot& l) { l.commune.taux = 48000; } },
        { "dual mono", [] (hote::DemandeLot& l) { l.commune.doubleMono = true; } },
        { "no tags", [] (hote::DemandeLot& l) { l.commune.sansEtiquettes = true; } },
        { "loudness tags", [] (hote::DemandeLot& l) { l.commune.etiquettesSonie = hote::SchemaSonie::replaygain; } },
        { "the album's rule", [] (hote::DemandeLot& l) {
             l.album = true;
             l.regleAlbum = hote::RegleAlbum::plusForte;
         } },
        { "preview codecs", [] (hote::DemandeLot& l) { l.commune.codecsApercu = { "aac:256" }; } },
        { "a setting's value", [] (hote::DemandeLot& l) { l.commune.reglages[0].brut = 71.0f; } },
        { "a setting more", [] (hote::DemandeLot& l) { l.commune.reglages.push_back ({ "douceur", 30.0f }); } },
        { "profile", [] (hote::DemandeLot& l) { l.commune.profil = "spotify"; } },
        { "codecs to check through", [] (hote::DemandeLot& l) { l.commune.codecsApercu = { "aac:256" }; } },
        { "album", [] (hote::DemandeLot& l) { l.album = true; } },
        { "reports", [&] (hote::DemandeLot& l) { l.dossierRapports = d ("rapports"); } },
        { "pictures", [&] (hote::DemandeLot& l) { l.dossierImages = d ("images"); } },
        { "output folder", [&] (hote::DemandeLot& l) { l.dossier = d ("autre"); } },
    };
    for (const auto& c : cas)
    {
        auto l = base();
        c.changer (l);
        EXPECT_NE (cle (l), reference) << c.nom << " changed and the journal would keep the file";
    }

    // The input itself, and for an album every member.
    ASSERT_TRUE (ecrireWav (d ("a.wav"), signaux::genererSignal (48000.0, 0.25), 48000.0));
    // The path is the same and the sound is now 0.25 s long instead of 0.2 s, so the key has to
    // depend on the file itself and not just on its name.
    EXPECT_NE (cle (base()), reference) << "another input, the same key";
    auto album = base();
    album.album = true;
    // Taken after a.wav was rewritten and before b.wav is, so the difference checked below can
    // come from b.wav alone.
    const auto cleAlbum = cle (album);
    ASSERT_TRUE (ecrireWav (d ("b.wav"), signaux::genererSignal (48000.0, 0.35), 48000.0));
    EXPECT_NE (cle (album), cleAlbum) << "another member of the album, the same key";
}
