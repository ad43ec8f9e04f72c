// The built Orvane.vst3 and Orvane.lv2 as hosts see them: loaded through JUCE's hosting of each
// format, not linked in.
#include "helpers/EtatsHostiles.h"
#include "helpers/Reseau.h"
#include "hote/Construits.h"
#include "hote/Fichiers.h"
#include "hote/hebergement/Module.h"

#include <gtest/gtest.h>

// Checks the two built modules from the outside: their identity, parameters, layouts, saved state,
// command-line report, link to a leader and LV2 description. A Module test runs once per format:
// chargerConstruit (GetParam()) makes the instance, and vst3() picks the expected value where the
// two formats differ. ModuleVst3 and ModuleLv2 hold what concerns a single format. Where a test
// sets parameters or loads a state, it calls hote::tourner before it reads the result or saves it,
// and that order must be kept. For the tests of damaged states, contenu takes the plug-in's block
// out of a saved state and remplacerContenu puts another in its place.
class Module : public ParFormat
{};
INSTANTIATE_TEST_SUITE_P (Formats, Module, formats, nomDuFormat);

// Reads the factory's own declarations, with no instance made here. The read is asserted first,
// since the fields mean nothing if it failed.
TEST (ModuleVst3, factoryDeclaresTheIdentityHostsScan)
{
    hote::Usine usine;
    ASSERT_TRUE (hote::lireUsine (moduleConstruit (hote::Format::vst3), usine).wasOk());
    EXPECT_EQ (usine.vendeur, "Mirelda");
    EXPECT_EQ (usine.courriel, "");
    EXPECT_TRUE (usine.adresseWeb.isNotEmpty());
    // Masked, so that other factory flags may be set without failing the test.
    EXPECT_EQ (usine.drapeaux & 0x10, 0x10) << "factory uses Unicode strings";

    // An assertion, not an expectation: the loop below indexes both classes. It fixes their order
    // too, the audio module first and its controller second.
    ASSERT_EQ (usine.classes.size(), 2u);
    const char* categories[] = { "Audio Module Class", "Component Controller Class" };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& c = usine.classes[i];
        EXPECT_EQ (c.categorie, categories[i]);
        EXPECT_EQ (c.nom, "Orvane");
        EXPECT_EQ (c.vendeur, "Mirelda");
        EXPECT_EQ (c.version, "1.0.0");
        EXPECT_EQ (c.sousCategories, "Fx|Dynamics|Mastering");
        // Just the prefix, so that a newer VST 3 SDK does not break the test.
        EXPECT_TRUE (c.versionSdk.startsWith ("VST 3.")) << c.versionSdk;
        EXPECT_EQ (c.drapeaux, 0u);
        EXPECT_EQ (c.cardinalite, 0x7fffffff);
        // The last eight bytes of the sixteen-byte identifier are two four-letter codes: bytes 8
        // to 11 read "Mrld", bytes 12 to 15 "Orvn". Both classes must carry them. Hosts find a
        // plug-in again by its class identifier, so a change here would cut existing projects off
        // from it.
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) c.identifiant + 8, 4), "Mrld");
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) c.identifiant + 12, 4), "Orvn");
    }
}

TEST_P (Module, hostSeesOurFiveParametersAndTheWrappersBypass)
{
    auto instance = chargerConstruit (GetParam());
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Orvane");
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Entree");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Sortie");

    // JUCE's LV2 hosting reads no unit nor step (the bundle declares them: see the last test),
    // and prints a value with its own digits.
    struct Attendu
    {
        const char* id;
        const char* nom;
        // On the host's scale of 0 to 1, not in the parameter's own unit.
        float defautNormalise;
        const char* texteVst3;
        const char* texteLv2;
        const char* unite;
        int pas;
    };
    // JUCE's step count for a parameter that declares none, as opposed to the 2 of an on/off
    // switch.
    const int continu = juce::AudioProcessor::getDefaultNumParameterSteps();
    const Attendu attendus[] = {
        { "entree", "Input", 0.0f, "0.0", "0", "dB", continu },
        { "plafond", "Ceiling", 5.0f / 6.0f, "-1.0", "-1", "dBTP", continu },
        { "caractere", "Clip / Limit", 0.5f, "50", "50", "%", continu },
        { "douceur", "Soft", 0.3f, "30", "30", "%", continu },
        { "delta", "Delta", 0.0f, "Off", "Off", "", 2 },
    };

    // Our five and the wrapper's bypass. Asserted, because the bypass is fetched by its index
    // further down.
    ASSERT_EQ (instance->getParameters().size(), 6);
    for (const auto& a : attendus)
    {
        // Found by identifier, not by position: in LV2 the bypass comes first and shifts ours by
        // one.
        auto* p = hote::trouverParametre (*instance, a.id);
        ASSERT_NE (p, nullptr) << a.id;
        EXPECT_EQ (p->getName (64), a.nom);
        EXPECT_NEAR (p->getDefaultValue(), a.defautNormalise, 1e-6f) << a.nom;
        // A new instance must stand at its defaults, so the current value is held to the same
        // number as the declared default.
        EXPECT_NEAR (p->getValue(), a.defautNormalise, 1e-6f) << a.nom;
        EXPECT_EQ (p->getText (p->getValue(), 64), vst3() ? a.texteVst3 : a.texteLv2) << a.nom;
        EXPECT_EQ (p->getLabel(), vst3() ? a.unite : "") << a.nom;
        EXPECT_EQ (p->getNumSteps(), a.pas) << a.nom;
        EXPECT_TRUE (p->isAutomatable()) << a.nom;
    }
    // Typed text goes back to the 0 to 1 scale. Input spans 0 to 24 dB, so "12" gives 12 / 24 =
    // 0.5. Ceiling spans -6 to 0 dBTP, so "-3" gives (-3 + 6) / 6 = 0.5, and its default of -1
    // gives the 5/6 expected above.
    EXPECT_NEAR (hote::trouverParametre (*instance, "entree")->getValueForText ("12"), 0.5f, 1e-6f);
    EXPECT_NEAR (hote::trouverParametre (*instance, "plafond")->getValueForText ("-3"), 0.5f, 1e-6f);

    // The wrapper's own bypass: the VST3 one last, JUCE's LV2 hosting puts its "enabled" port first.
    auto* contournement = instance->getParameters()[vst3() ? 5 : 0];
    EXPECT_EQ (contournement->getName (64), "Bypass");
    EXPECT_EQ (contournement->getNumSteps(), 2);
}

TEST_P (Module, acceptsMonoToMonoInVst3AndStereoToStereoInBoth)
{
    // LV2 has no way to offer a choice of layouts: the bundle declares the largest, stereo.
    auto instance = chargerConstruit (GetParam());
    ASSERT_NE (instance, nullptr);
    using S = juce::AudioChannelSet;
    struct Cas
    {
        S entree, sortie;
        // The expected answer in each format. Mono to mono is the one case where they differ.
        bool vst3, lv2;
    };
    const Cas cas[] = {
        { S::mono(), S::mono(), true, false },
        { S::stereo(), S::stereo(), true, true },
        { S::mono(), S::stereo(), false, false },
        { S::stereo(), S::mono(), false, false },
        { S::createLCR(), S::createLCR(), false, false },
        { S::quadraphonic(), S::quadraphonic(), false, false },
        { S::create5point1(), S::create5point1(), false, false },
    };
    for (const auto& c : cas)
    {
        // One input bus and one output bus per layout, the shape the plug-in itself has.
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (c.entree);
        l.outputBuses.add (c.sortie);
        EXPECT_EQ (instance->checkBusesLayoutSupported (l), vst3() ? c.vst3 : c.lv2)
            << c.entree.getDescription() << " -> " << c.sortie.getDescription();
    }
}

TEST_P (Module, programsAreInertAndThereIsNoTail)
{
    auto instance = chargerConstruit (GetParam());
    ASSERT_NE (instance, nullptr);
    // Zero or one: either count means there is no choice of programs.
    EXPECT_LE (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    // A program that does not exist. The request must leave the current one at 0 instead of being
    // stored.
    instance->setCurrentProgram (3);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    EXPECT_EQ (instance->getProgramName (0), "");
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_P (Module, stateSavedFromOneInstanceRestoresIntoANewOne)
{
    // clang-format off
    const std::pair<const char*, float> valeurs[] = { { "entree", 0.25f }, { "plafond", 0.5f }, { "caractere", 0.8f },
                                                      { "douceur", 0.1f }, { "delta", 1.0f } };
    // clang-format on
    juce::MemoryBlock etat;
    {
        // The first instance lives in this block alone. It is gone before the second is made, so
        // the values can reach the new one only through the saved bytes.
        auto instance = chargerConstruit (GetParam());
        ASSERT_NE (instance, nullptr);
        for (const auto& [id, valeur] : valeurs)
            hote::trouverParametre (*instance, id)->setValueNotifyingHost (valeur);
        // Must stay between the settings and the save, as it must stand between the load and the
        // readings below.
        hote::tourner (*instance);
        instance->getStateInformation (etat);
    }

    auto nouvelle = chargerConstruit (GetParam());
    ASSERT_NE (nouvelle, nullptr);
    nouvelle->setStateInformation (etat.getData(), (int) etat.getSize());
    hote::tourner (*nouvelle);
    // None of the five values is a default (0.25 against 0, 0.5 against 5/6, 0.8 against 0.5, 0.1
    // against 0.3, 1 against 0), so a restore that did nothing would fail on each.
    for (const auto& [id, valeur] : valeurs)
        EXPECT_NEAR (hote::trouverParametre (*nouvelle, id)->getValue(), valeur, 1e-6f) << id;
}

namespace
{
// The plug-in's block inside the state JUCE's hosting keeps for an instance. VST3: the
// component's state (the wrapper's, which ends with its private section) in base64 in an XML
// element. LV2: the wrapper's state property, in base64, in the preset's Turtle text.
const juce::String cleLv2 = ":StateString> \"";

// Returns an empty block when the XML does not parse, when it has no IComponent, or when the LV2
// key is absent, so a caller must check the size before it reads bytes. The base64 is
// MemoryBlock's own kind, with the byte count written ahead of the data: a standard decoder would
// not read it.
juce::MemoryBlock contenu (hote::Format format, const juce::MemoryBlock& etat)
{
    juce::MemoryBlock b;
    if (format == hote::Format::vst3)
    {
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (etat.getData(), (int) etat.getSize()))
            if (auto* e = xml->getChildByName ("IComponent"))
                b.fromBase64Encoding (e->getAllSubText());
    }
    else
        b.fromBase64Encoding (etat.toString().fromFirstOccurrenceOf (cleLv2, false, false).upToFirstOccurrenceOf ("\"", false, false));
    return b;
}

// The reverse of contenu: the same envelope around another block. For VST3 the envelope is built
// anew with IComponent alone, and `etat` is not used. For LV2 the text around the old value is
// kept, so `etat` must be a real saved state that contains the key.
juce::MemoryBlock remplacerContenu (hote::Format format, const juce::MemoryBlock& etat, const juce::MemoryBlock& bloc)
{
    if (format == hote::Format::vst3)
    {
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (bloc.toBase64Encoding());
        juce::MemoryBlock b;
        juce::AudioProcessor::copyXmlToBinary (xml, b);
        return b;
    }
    const auto texte = etat.toString();
    // `debut` is just past the opening quote and `fin` on the closing one, so both quotes survive
    // the splice. The base64 alphabet has no quote, so the first one found does end the value.
    const auto debut = texte.indexOf (cleLv2) + cleLv2.length();
    const auto fin = texte.indexOfChar (debut, '"');
    const auto nouveau = texte.substring (0, debut) + bloc.toBase64Encoding() + texte.substring (fin);
    // One byte more than the text, to keep its terminating null in the block.
    return juce::MemoryBlock (nouveau.toRawUTF8(), nouveau.getNumBytesAsUTF8() + 1);
}
}

TEST_P (Module, hostileStatesChangeNothingAndAValidOneStillRestores)
{
    // As a host loads a project: through the VST3 module's IComponent::setState, where JUCE's
    // wrapper first reads the private section at the end, or the LV2 module's state interface.
    // clang-format off
    const std::pair<const char*, float> valeurs[] = { { "entree", 0.25f }, { "plafond", 0.5f }, { "caractere", 0.8f },
                                                      { "douceur", 0.1f }, { "delta", 1.0f } };
    // clang-format on
    auto instance = chargerConstruit (GetParam());
    ASSERT_NE (instance, nullptr);
    // The bypass is followed in VST3 alone, where it is the sixth parameter. In LV2 the pointer
    // stays null and the checks on it are skipped.
    auto* contournement = vst3() ? instance->getParameters()[5] : nullptr;
    juce::MemoryBlock initial;
    // Taken before anything is set, so it holds the defaults with the bypass off. It is the valid
    // state loaded at the end.
    instance->getStateInformation (initial);
    // Puts the instance in the state the damaged ones must not alter: five values away from their
    // defaults and, in VST3, the bypass on.
    const auto regler = [&] {
        for (const auto& [id, valeur] : valeurs)
            hote::trouverParametre (*instance, id)->setValueNotifyingHost (valeur);
        if (contournement != nullptr)
            contournement->setValueNotifyingHost (1.0f);
        hote::tourner (*instance);
    };
    regler();
    juce::MemoryBlock etat;
    // Serves as the envelope into which each damaged block is put.
    instance->getStateInformation (etat);

    auto cas = EtatsHostiles::corpsHostiles();
    if (vst3())
    {
        // The plug-in's own part says what the instance holds already; a section the wrapper
        // read would turn the bypass off.
        const auto brut = contenu (GetParam(), etat);
        // JUCE's binary XML has eight bytes ahead of the text, a marker and a length, and one null
        // byte after it, hence 9. Bytes 4 to 7 are read next, so the size must be known first.
        ASSERT_GT (brut.getSize(), 9u);
        const auto* octets = static_cast<const uint8_t*> (brut.getData());
        // The length of the text, lowest byte first: 2C 01 00 00 gives 0x2C + (1 << 8) = 300, and
        // the plug-in's part then takes 309 bytes. The top byte is widened to unsigned before its
        // shift, which could otherwise reach the sign bit of an int.
        const auto longueur = (size_t) (octets[4] | (octets[5] << 8) | (octets[6] << 16) | ((uint32_t) octets[7] << 24));
        ASSERT_LE (longueur + 9, brut.getSize());
        // Cuts off the wrapper's own private section, so that each case can add one of its
        // choosing.
        const juce::MemoryBlock etatPlugin (brut.getData(), longueur + 9);
        const auto section = EtatsHostiles::sectionPrivee (false);
        using EtatsHostiles::avecSectionPrivee;
        // Built for its size alone, from which the second case derives its claim.
        const auto complet = avecSectionPrivee (etatPlugin, section);
        cas.push_back ({ "a private section of 0x7FFFFFFF bytes", avecSectionPrivee (etatPlugin, section, 0x7fffffff) });
        cas.push_back ({ "a private section larger than the state", avecSectionPrivee (etatPlugin, section, (int64_t) complet.getSize() - 20) });
        // Cut to 32 bits, this size becomes that of the section itself: (2^32 + n) mod 2^32 = n. A
        // reader that narrowed it would find a well-formed section and turn the bypass off, which
        // the check below would show.
        cas.push_back ({ "a private section of 2^32 bytes and a few", avecSectionPrivee (etatPlugin, section, (1ll << 32) + (int64_t) section.getSize()) });
        cas.push_back ({ "a private section of 0 bytes", avecSectionPrivee (etatPlugin, section, 0) });
        // The length is given because the literal contains null bytes: 15 letters, 2 nulls and 5
        // more bytes make 22.
        cas.push_back ({ "a private section of 2^31 children",
                         avecSectionPrivee (etatPlugin, juce::MemoryBlock ("JUCEPrivateData\0\0\x04\xff\xff\xff\x7f", 22)) });
    }

    for (const auto& c : cas)
    {
        // Set again for each case, so that one that did change something is not blamed on the
        // next.
        regler();
        const auto hostile = remplacerContenu (GetParam(), etat, c.bloc);
        instance->setStateInformation (hostile.getData(), (int) hostile.getSize());
        hote::tourner (*instance);
        for (const auto& [id, valeur] : valeurs)
            EXPECT_NEAR (hote::trouverParametre (*instance, id)->getValue(), valeur, 1e-6f) << c.nom << ": " << id;
        if (contournement != nullptr)
        {
            // In the private section cases the plug-in's part repeats the values already held, so
            // the bypass is what tells whether the wrapper took the section.
            EXPECT_EQ (contournement->getValue(), 1.0f) << c.nom << ": bypass";
        }
    }

    // Ignoring all states would pass the loop above. This one differs from what is set (0 against
    // 0.25, 5/6 against 0.5), so it shows that the instance still reads a good one.
    instance->setStateInformation (initial.getData(), (int) initial.getSize());
    hote::tourner (*instance);
    EXPECT_NEAR (hote::trouverParametre (*instance, "entree")->getValue(), 0.0f, 1e-6f) << "a valid state after the hostile ones";
    EXPECT_NEAR (hote::trouverParametre (*instance, "plafond")->getValue(), 5.0f / 6.0f, 1e-6f) << "a valid state after the hostile ones";
    if (contournement != nullptr)
    {
        EXPECT_EQ (contournement->getValue(), 0.0f) << "a valid state's bypass";
    }
}

TEST_P (Module, infoCommandPrintsTheModuleTheEffectAndItsLatency)
{
    juce::String sortie;
    ASSERT_EQ (lancerHote ({ "info" }, sortie, GetParam(), Flux::sortie), 0) << sortie;
    const auto lignes = juce::StringArray::fromLines (sortie);
    // The path line must come first; the others may stand anywhere in the output.
    EXPECT_EQ (lignes[0], "Module      " + module().getFullPathName() + (vst3() ? " (VST3)" : " (LV2)"));
    EXPECT_TRUE (lignes.contains ("Effect      \"Orvane\", input bus \"Entree\", output bus \"Sortie\", MIDI in no, MIDI out no")) << sortie;
    // One exact line, since the latency in samples does not follow the rate in proportion: 259 at
    // 44.1 kHz but 320, not 518, at 88.2 kHz.
    EXPECT_TRUE (lignes.contains ("Latency     259 at 44.1 kHz; 265 at 48 kHz; 320 at 88.2 kHz; 332 at 96 kHz; 443 at 176.4 kHz; "
                                  "466 at 192 kHz; (samples)"))
        << sortie;
    // The same answer per format as the layout test expects for mono.
    EXPECT_TRUE (lignes.contains (vst3() ? "  mono -> mono      accepted" : "  mono -> mono      refused")) << sortie;
}

TEST_P (Module, instanceReportsToTheLeaderAndTakesItsRequests)
{
    // Listening before the instance is made, so that there is a leader to find from the start.
    RawLeader chef (mirelda::reseau::lirePort());
    ASSERT_TRUE (chef.isListening());
    auto instance = chargerConstruit (GetParam());
    ASSERT_NE (instance, nullptr);

    // Gives -1 when the message is void or has no such parameter, a value that cannot be taken for
    // the 6 waited for.
    const auto entree = [] (const juce::var& rapport) {
        if (auto* parametres = rapport.getProperty ("parametres", {}).getArray())
            for (const auto& p : *parametres)
                if (p.getProperty ("id", {}).toString() == "entree")
                    return (double) p.getProperty ("brut", {});
        return -1.0;
    };
    // Reading the module's description makes a passing instance too, as a host's scan does,
    // and it may reach the leader before it goes: its connection ends, and the one that stays
    // is the instance's.
    juce::var bonjour, rapport;
    // Two connections at most, the passing instance's and the lasting one's, in whichever order
    // they come. It stops early once a report carries the 6.
    for (int connexion = 0; connexion < 2 && entree (rapport) != 6.0; ++connexion)
    {
        ASSERT_TRUE (chef.accept());
        // A void message or a failed send means this connection has ended: go on to the next.
        if ((bonjour = chef.receive()).isVoid()
            || ! chef.sendMessage (juce::JSON::parse (R"({"type":"regler","parametre":"entree","brut":6})")))
            continue;
        // Reports sent before the request took effect still carry the old value, so they are read
        // past until the 6 arrives or the connection ends.
        while (! (rapport = chef.receive()).isVoid() && entree (rapport) != 6.0) {}
    }
    EXPECT_EQ (bonjour.getProperty ("type", {}).toString(), "bonjour");
    EXPECT_EQ (bonjour.getProperty ("plugin", {}).toString(), "Orvane");
    EXPECT_EQ (entree (rapport), 6.0) << "no report of the value the leader set";
    // And the host hears of it, as of an edit in the plug-in's own editor.
    hote::tourner (*instance);
    // 6 dB on the 0 to 24 dB range: 6 / 24 = 0.25.
    EXPECT_NEAR (hote::trouverParametre (*instance, "entree")->getValue(), 0.25f, 1e-6f);
}

TEST (ModuleLv2, buildStepDescribesThePlugInAndNoLeaderEverSeesIt)
{
    // JUCE's describing program constructs the processor and its editor, as a host would, while
    // a leader may be listening (here, one on this process's own first port).
    Dossier d;
    // A copy, so that the built bundle keeps its description files while these are deleted and
    // written again.
    const auto paquet = d ("Orvane.lv2");
    ASSERT_TRUE (moduleConstruit (hote::Format::lv2).copyDirectoryTo (paquet));
    for (const char* ttl : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        ASSERT_TRUE (paquet.getChildFile (ttl).deleteFile());

    // Opened before the program runs and never accepting, so that a connection attempt would stay
    // queued for the check at the end.
    juce::StreamingSocket chef;
    ASSERT_TRUE (chef.createListener (mirelda::reseau::lirePort(), mirelda::reseau::hoteLocal));
    juce::String sortie;
    EXPECT_EQ (executer ({ cheminDescripteurLv2(), paquet.getChildFile ("libOrvane.so").getFullPathName() }, sortie), 0) << sortie;

    EXPECT_EQ (hote::urisDuPaquet (paquet), juce::StringArray { "https://mirelda.audio/plugins/orvane" });
    for (const char* ttl : { "dsp.ttl", "ui.ttl" })
        EXPECT_TRUE (paquet.getChildFile (ttl).existsAsFile()) << ttl;
    // Had it connected, the connection would wait to be accepted now that it has ended.
    EXPECT_EQ (chef.waitUntilReady (true, 0), 0) << "the describing program joined the network";
}

TEST (ModuleLv2, bundleDeclaresItsClassAndTheUnitsAndStepsOfTheParameters)
{
    // Read as RDF by serd's own reader, whose N-Triples give one statement a line: the appended
    // statements parse with the rest of the description, and say what they mean.
    const auto dsp = moduleConstruit (hote::Format::lv2).getChildFile ("dsp.ttl");
    juce::String sortie;
    // Standard output alone, for its lines are taken as statements below.
    ASSERT_EQ (executer ({ "serdi", "-i", "turtle", "-o", "ntriples", dsp.getFullPathName() }, sortie, Flux::sortie), 0) << "dsp.ttl is no valid Turtle";
    const auto triplets = juce::StringArray::fromLines (sortie);

    // Both are left without their closing ">", which is added after the name: greffon + "entree" +
    // ">".
    const juce::String greffon = "<https://mirelda.audio/plugins/orvane:", units = "<http://lv2plug.in/ns/extensions/units#";
    const auto entier = [] (int n) { return "\"" + juce::String (n) + "\"^^<http://www.w3.org/2001/XMLSchema#integer>"; };
    // Compares whole lines, so subject, predicate and object must be spelled exactly as serdi
    // prints them, final " ." included.
    const auto dit = [&] (const juce::String& sujet, const juce::String& predicat, const juce::String& objet) { return triplets.contains (sujet + " " + predicat + " " + objet + " ."); };

    EXPECT_TRUE (dit ("<https://mirelda.audio/plugins/orvane>", "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>",
                      "<http://lv2plug.in/ns/lv2core#LimiterPlugin>"));

    struct Attendu
    {
        const char* id;
        // Null for a unit that LV2's vocabulary does not have.
        const char* unite;
        // Both ends of the range count: 24 dB by 0.1 gives 240 + 1 = 241, 6 dB by 0.1 gives 61,
        // and 100 % by 1 gives 101.
        int pas;
        bool entiers;
    };
    for (const auto& a : { Attendu { "entree", "db", 241, false }, Attendu { "plafond", nullptr, 61, false },
                           Attendu { "caractere", "pc", 101, true }, Attendu { "douceur", "pc", 101, true } })
    {
        const auto parametre = greffon + a.id + ">";
        EXPECT_TRUE (dit (parametre, "<http://lv2plug.in/ns/ext/port-props#rangeSteps>", entier (a.pas))) << a.id;
        // Compared with the expected flag, so a parameter wrongly declared integer fails as much
        // as one that lacks the declaration.
        EXPECT_EQ (dit (parametre, "<http://lv2plug.in/ns/lv2core#portProperty>", "<http://lv2plug.in/ns/lv2core#integer>"), a.entiers) << a.id;
        if (a.unite != nullptr)
        {
            EXPECT_TRUE (dit (parametre, units + "unit>", units + a.unite + ">")) << a.id;
            continue;
        }
        // dBTP is no unit LV2 knows: it is described where it is used.
        juce::String noeud;
        // The unit is a blank node whose name the reader chooses, so it is looked up, not assumed.
        // From a line ending in "_:b3 ." this keeps "b3", under which the node's own statements
        // are then sought.
        for (const auto& t : triplets)
            if (t.startsWith (parametre + " " + units + "unit> _:"))
                noeud = t.fromLastOccurrenceOf (" _:", false, false).upToFirstOccurrenceOf (" ", false, false);
        ASSERT_TRUE (noeud.isNotEmpty()) << a.id << " has no unit";
        EXPECT_TRUE (dit ("_:" + noeud, units + "symbol>", "\"dBTP\"")) << a.id;
        EXPECT_TRUE (dit ("_:" + noeud, units + "render>", "\"%.1f dBTP\"")) << a.id;
    }
}

TEST (ModuleLv2, anotherInstalledCopyIsRefusedRatherThanLoadedInItsPlace)
{
    Dossier d;
    const auto maison = d ("maison");
    // Under the .lv2 folder of a temporary home, where LV2 hosts look for a user's bundles. Being
    // a copy, it declares the same URI as the built one.
    ASSERT_TRUE (moduleConstruit (hote::Format::lv2).copyDirectoryTo (maison.getChildFile (".lv2/Orvane.lv2")));
    juce::String sortie;
    // HOME is changed for the child process alone. The module asked for is the built one, so
    // loading the copy in its place would test the wrong binary without a sign; the command must
    // fail with 1 instead.
    EXPECT_EQ (executer ({ "/usr/bin/env", "HOME=" + maison.getFullPathName(), cheminHoteConstruit(), "info",
                           "--module", moduleConstruit (hote::Format::lv2).getFullPathName() },
                         sortie),
               1)
        << sortie;
    // The message must name the other bundle by its path, so that the user knows which copy stands
    // in the way.
    EXPECT_TRUE (sortie.contains ("another bundle declares https://mirelda.audio/plugins/orvane: "
                                  + maison.getChildFile (".lv2/Orvane.lv2").getFullPathName()))
        << sortie;
}
