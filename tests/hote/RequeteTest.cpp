// The request of one file's render: its JSON reads back to the same request whatever its paths
// and numbers, and a bad one is refused in one line.
#include "hote/Octets.h"
#include "hote/Requete.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
hote::Requete requeteSimple()
{
    hote::Requete r;
    r.module = juce::File ("/usr/lib/vst3/Orvane.vst3");
    r.entree = juce::File ("/music/in.wav");
    r.sortie = juce::File ("/music/out/in.wav");
    return r;
}

juce::Result lire (const std::string& json, hote::Requete& r)
{
    return hote::lireRequete (juce::MemoryBlock (json.data(), json.size()), r);
}
}

TEST (Requete, everyRequestReadsBackFromItsJsonAsItWasAndWritesTheSameText)
{
    struct Cas
    {
        const char* nom;
        std::function<void (hote::Requete&)> preparer;
    };
    using mirelda::autoreglage::Visee;
    const Cas cas[] = {
        { "nothing but the files", [] (hote::Requete&) {} },
        { "a target with decimals, a snapped ceiling, reports",
          [] (hote::Requete& r) {
              r.plafond = -1.2999999523162842; // -1.3 as the ceiling's float step gives it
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
              r.gain = 0.1;
              r.bits = 16;
              r.tailleBloc = 65536;
          } },
        { "Auto and settings", [] (hote::Requete& r) {
              r.automatique = true;
              r.reglages = { { "entree", 0.1f }, { "caractere", 33.3f }, { "douceur", -0.0f }, { "delta", 1.0f } };
          } },
        { "non-ASCII names", [] (hote::Requete& r) {
              r.entree = juce::File (juce::String::fromUTF8 ("/musique/Caf\xc3\xa9 \xf0\x9f\x8e\xb5.wav"));
              r.sortie = juce::File (juce::String::fromUTF8 ("/sortie/\xe6\x97\xa5\xe6\x9c\xac.wav"));
          } },
        { "bytes that are not UTF-8, control bytes, quotes", [] (hote::Requete& r) {
              r.entree = juce::File (hote::depuisOctets ("/m/Caf\xe9 \"x\"\\.wav"));
              r.sortie = juce::File (hote::depuisOctets ("/o/new\nline\t\x7f\xff.wav"));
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
        const auto resultat = hote::lireRequete (juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8()), lue);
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
    EXPECT_TRUE (json.contains ("\"targetLufs\": -14.05,")) << json;
    EXPECT_TRUE (json.contains ("\"gainDb\": 0.1,")) << json;
    EXPECT_TRUE (json.contains ("\"ceilingDbtp\": -1,")) << json;
    EXPECT_TRUE (json.contains ("\"settings\": {\"caractere\": 33.3}")) << json;
}

TEST (Requete, aBadRequestIsRefusedInOneLineThatSaysWhy)
{
    const std::string debut = R"({"module": "/m.vst3", "input": "/in.wav", "output": "/out.wav")";
    const auto avec = [&] (const std::string& champs) { return debut + ", " + champs + "}"; };
    struct Cas
    {
        std::string json;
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
        { avec (R"("volume": 3)"), "unknown key \"volume\"" },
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
