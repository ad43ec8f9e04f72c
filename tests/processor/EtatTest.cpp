// Saved state: round trips, and blocks a host (or a damaged project file) may hand back.
#include "helpers/EtatsHostiles.h"
#include "helpers/LocaleVirgule.h"
#include "processor/BornesEtat.h"
#include "processor/DonneesPriveesVst3.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
using EtatsHostiles::bloc;

// Gives only the XML text; `bloc` turns it into the binary block a host would hand back. The root
// is a parameter so that tests can try other names.
std::string document (const std::string& enfants, const std::string& racine = "ORVANE")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + racine + ">" + enfants + "</" + racine + ">";
}

// Raw values, not normalised ones. The tests fill it by position, so the order of the fields must
// not change.
struct Valeurs
{
    float entree, plafond, caractere, douceur, delta;
};

// Reads the raw values the value tree state holds, where the switch appears as 0 or 1.
Valeurs lire (OrvaneProcessor& p)
{
    auto v = [&] (const char* id) { return p.parametres.getRawParameterValue (id)->load(); };
    return { v ("entree"), v ("plafond"), v ("caractere"), v ("douceur"), v ("delta") };
}

// Writes pass through ecrireParametre, which limits and snaps them, so the values given here must
// already lie on a step for a later comparison to hold.
void regler (OrvaneProcessor& p, Valeurs v)
{
    ecrireParametre (*p.parametres.getParameter ("entree"), v.entree);
    ecrireParametre (*p.parametres.getParameter ("plafond"), v.plafond);
    ecrireParametre (*p.parametres.getParameter ("caractere"), v.caractere);
    ecrireParametre (*p.parametres.getParameter ("douceur"), v.douceur);
    ecrireParametre (*p.parametres.getParameter ("delta"), v.delta);
}

// The context is printed on failure, since many cases share these five comparisons.
void attendre (OrvaneProcessor& p, Valeurs attendu, const std::string& contexte)
{
    const auto v = lire (p);
    EXPECT_NEAR (v.entree, attendu.entree, 1e-4f) << contexte;
    EXPECT_NEAR (v.plafond, attendu.plafond, 1e-4f) << contexte;
    EXPECT_NEAR (v.caractere, attendu.caractere, 1e-4f) << contexte;
    EXPECT_NEAR (v.douceur, attendu.douceur, 1e-4f) << contexte;
    EXPECT_NEAR (v.delta, attendu.delta, 1e-4f) << contexte;
}

// The first set repeats the declared defaults. The second differs from it in every field, so a
// parameter that was wrongly reset to its default can be told from one left alone.
const Valeurs defauts { 0.0f, -1.0f, 50.0f, 30.0f, 0.0f };
const Valeurs reglees { 7.3f, -2.5f, 80.0f, 64.0f, 1.0f };
}

TEST (EtatSauve, blockHasTheFrameworkLayoutAndOneParamPerParameter)
{
    OrvaneProcessor p;
    regler (p, reglees);
    juce::MemoryBlock b;
    p.getStateInformation (b);

    // Nine is the smallest framing: four bytes of magic, four of length and the final zero. The
    // assertion keeps the reads below inside the block.
    ASSERT_GT (b.getSize(), 9u);
    const auto* o = static_cast<const uint8_t*> (b.getData());
    // The magic number 0x21324356 is stored low byte first, hence 0x56 at the start.
    EXPECT_EQ (o[0], 0x56);
    EXPECT_EQ (o[1], 0x43);
    EXPECT_EQ (o[2], 0x32);
    EXPECT_EQ (o[3], 0x21);
    // The length is also low byte first. The top byte is widened to unsigned before the shift,
    // because as a promoted int a value of 0x80 or more would run into the sign bit.
    const uint32_t n = o[4] | (o[5] << 8) | (o[6] << 16) | ((uint32_t) o[7] << 24);
    // The length counts the text alone, without the eight header bytes or the closing zero.
    EXPECT_EQ (n, b.getSize() - 9);
    EXPECT_EQ (o[b.getSize() - 1], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) o + 8, (int) n));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVANE");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 5);
    for (auto* enfant : xml->getChildIterator())
        EXPECT_EQ (enfant->getTagName(), "PARAM");
    // The switch is compared exactly because 1 has an exact form; the ceiling comes out of
    // snapping to steps of 0.1 and gets a tolerance.
    EXPECT_EQ (xml->getChildByAttribute ("id", "delta")->getDoubleAttribute ("value"), 1.0);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "plafond")->getDoubleAttribute ("value"), -2.5, 1e-6);
}

TEST (EtatSauve, roundTripThroughANewInstance)
{
    for (const auto& valeurs : { defauts, reglees })
    {
        OrvaneProcessor source;
        regler (source, valeurs);
        juce::MemoryBlock b;
        source.getStateInformation (b);

        OrvaneProcessor cible;
        // The target starts away from the saved values, so a parameter that the restore skips is
        // noticed. Its delta of 1 equals the one in `reglees`, so only the pass with the defaults
        // proves that delta is restored.
        regler (cible, { 20.0f, -5.0f, 3.0f, 4.0f, 1.0f });
        cible.setStateInformation (b.getData(), (int) b.getSize());
        attendre (cible, valeurs, "round trip");
    }
}

TEST (EtatSauve, acceptedBlocksChangeWhatTheyName)
{
    struct Cas
    {
        std::string nom;
        juce::MemoryBlock bloc;
        Valeurs attendu;
    };
    const auto xml = [] (const std::string& enfants) { return bloc (document (enfants)); };
    // Each expected set is `reglees` with only the named parameters changed. An input of 40 is
    // limited to 24, a ceiling of -8 to -6, and 12.4 snaps to 12. The last case announces 100000
    // bytes, more than it holds, and is still read.
    const Cas cas[] = {
        { "lower-case root", bloc (document ("<PARAM id=\"entree\" value=\"5\"/>", "orvane")), { 5.0f, -2.5f, 80.0f, 64.0f, 1.0f } },
        { "ceiling only", xml ("<PARAM id=\"plafond\" value=\"-4.2\"/>"), { 7.3f, -4.2f, 80.0f, 64.0f, 1.0f } },
        { "no value attribute means the default", xml ("<PARAM id=\"entree\"/>"), { 0.0f, -2.5f, 80.0f, 64.0f, 1.0f } },
        { "out of range is limited", xml ("<PARAM id=\"entree\" value=\"40\"/><PARAM id=\"plafond\" value=\"-8\"/>"), { 24.0f, -6.0f, 80.0f, 64.0f, 1.0f } },
        { "off-step value is snapped", xml ("<PARAM id=\"caractere\" value=\"12.4\"/><PARAM id=\"delta\" value=\"0\"/>"), { 7.3f, -2.5f, 12.0f, 64.0f, 0.0f } },
        { "unknown ids are ignored", xml ("<PARAM id=\"volume\" value=\"3\"/><PARAM id=\"douceur\" value=\"10\"/>"), { 7.3f, -2.5f, 80.0f, 10.0f, 1.0f } },
        { "order carries no meaning", xml ("<PARAM id=\"delta\" value=\"0\"/><PARAM id=\"entree\" value=\"1\"/>"), { 1.0f, -2.5f, 80.0f, 64.0f, 0.0f } },
        { "length field beyond the data", bloc (document ("<PARAM id=\"douceur\" value=\"99\"/>"), 0x21324356, 100000), { 7.3f, -2.5f, 80.0f, 99.0f, 1.0f } },
    };
    for (const auto& c : cas)
    {
        OrvaneProcessor p;
        // A new instance is moved off its defaults for each case, so that "left alone" and "reset
        // to default" give different results.
        regler (p, reglees);
        p.setStateInformation (c.bloc.getData(), (int) c.bloc.getSize());
        attendre (p, c.attendu, c.nom);
    }
}

TEST (EtatSauve, unreadableBlocksAndValuesChangeNothing)
{
    const auto xml = [] (const std::string& enfants) { return bloc (document (enfants)); };
    // Each case breaks one layer: the size, the magic, the length field, the XML or the root name.
    // Eight bytes is one short of the smallest framing, and 0x80000000 is negative once read as a
    // signed 32-bit length.
    std::vector<std::pair<std::string, juce::MemoryBlock>> cas = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (bloc ("").getData(), 8) },
        { "wrong magic", bloc (document ("<PARAM id=\"entree\" value=\"5\"/>"), 0x12345678) },
        { "zero length", bloc (document ("<PARAM id=\"entree\" value=\"5\"/>"), 0x21324356, 0) },
        { "negative length", bloc (document ("<PARAM id=\"entree\" value=\"5\"/>"), 0x21324356, 0x80000000u) },
        { "not xml", bloc ("ceci n'est pas du XML") },
        { "truncated xml", bloc ("<?xml version=\"1.0\"?><ORVANE><PARAM id=\"entree\" val") },
        { "other root", bloc (document ("<PARAM id=\"entree\" value=\"5\"/>", "SONVARO")) },
        { "random bytes", juce::MemoryBlock ("\x56\x43\x32\x21\xff\xff\xff\x7f\x01\x02\x03", 11) },
    };
    // The bad text goes into all five parameters at once. An attribute that is present but
    // unreadable, even an empty one, leaves the value as it was, unlike a missing attribute, which
    // means the default.
    for (const char* valeur : { "nan", "NaN", "-nan", "inf", "-inf", "1e999", "-1e999", "", "abc", "3dB", " " })
        cas.push_back ({ std::string ("value \"") + valeur + "\"",
                         xml ("<PARAM id=\"entree\" value=\"" + std::string (valeur) + "\"/><PARAM id=\"plafond\" value=\"" + valeur
                              + "\"/><PARAM id=\"caractere\" value=\"" + valeur + "\"/><PARAM id=\"douceur\" value=\"" + valeur
                              + "\"/><PARAM id=\"delta\" value=\"" + valeur + "\"/>") });

    for (const auto& [nom, b] : cas)
    {
        OrvaneProcessor p;
        regler (p, reglees);
        p.setStateInformation (b.getData(), (int) b.getSize());
        attendre (p, reglees, nom);
        // Checks the normalised side too, which is what a host reads: it must stay finite and
        // between 0 and 1.
        for (auto* param : p.getParameters())
            EXPECT_TRUE (std::isfinite (param->getValue()) && param->getValue() >= 0.0f && param->getValue() <= 1.0f) << nom;
    }
}

TEST (EtatSauve, savingAfterALowerCaseRootWritesTheCanonicalRoot)
{
    OrvaneProcessor p;
    // The lower-case root is accepted on loading but must not be carried over into what is saved
    // next.
    const auto b = bloc (document ("<PARAM id=\"entree\" value=\"5\"/>", "orvane"));
    p.setStateInformation (b.getData(), (int) b.getSize());
    juce::MemoryBlock sauve;
    p.getStateInformation (sauve);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (sauve.getData(), (int) sauve.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVANE");
}

TEST (EtatSauve, aHostWithACommaDecimalLocaleGetsItsProjectBack)
{
    // The framework writes "7.3" whatever the locale; a locale-bound reader would read 7 with
    // text left over, drop every value and reopen the project at its defaults.
    const LocaleVirgule locale;
    // Saving and loading both happen under the comma locale here, as they would inside such a
    // host.
    OrvaneProcessor source;
    regler (source, reglees);
    juce::MemoryBlock b;
    source.getStateInformation (b);

    OrvaneProcessor cible;
    cible.setStateInformation (b.getData(), (int) b.getSize());
    attendre (cible, reglees, "saved and loaded under de_DE.UTF-8");

    // The round trip alone would pass if writer and reader both used a comma. This block has its
    // points written by hand, so it tests the reader by itself.
    const auto main = bloc (document ("<PARAM id=\"entree\" value=\"7.3\"/><PARAM id=\"plafond\" value=\"-2.5\"/>"));
    OrvaneProcessor p;
    p.setStateInformation (main.getData(), (int) main.getSize());
    // The parameters the block does not name keep the defaults of the new instance.
    attendre (p, { 7.3f, -2.5f, 50.0f, 30.0f, 0.0f }, "hand-made block under de_DE.UTF-8");
}

TEST (EtatSauve, hostileBlocksAreRefusedBeforeParsingAndAValidStateStillRestores)
{
    struct Cas
    {
        std::string nom;
        juce::MemoryBlock bloc;
        // Kept apart from the block so that a case can announce a size that its data does not
        // have.
        int taille;
    };
    std::vector<Cas> cas;
    for (auto& c : EtatsHostiles::corpsHostiles())
        cas.push_back ({ c.nom, c.bloc, (int) c.bloc.getSize() });
    // Sizes a wrapper's arithmetic may give for a valid block.
    const auto valide = bloc (document ("<PARAM id=\"entree\" value=\"5\"/>"));
    // The data is valid in these three cases, so only the size can cause the refusal. The smallest
    // int is included because it has no positive counterpart.
    for (const int taille : { -1, -(int) valide.getSize(), std::numeric_limits<int>::min() })
        cas.push_back ({ "a valid block given a size of " + std::to_string (taille), valide, taille });

    // One instance goes through all the blocks, so anything a refused block left behind would show
    // in a later case or in the valid restore at the end.
    OrvaneProcessor p;
    for (const auto& c : cas)
    {
        regler (p, reglees);
        // Refused by the bounds, so never handed to the parser: the 20 000 levels cost no time.
        EXPECT_FALSE (etatLisibleSansRisque (c.bloc.getData(), c.taille)) << c.nom;
        p.setStateInformation (c.bloc.getData(), c.taille);
        attendre (p, reglees, c.nom);
    }
    // The size is plausible here, so the null pointer has to be caught for itself.
    p.setStateInformation (nullptr, 100);
    attendre (p, reglees, "no data");

    // Refusals must not leave the instance refusing: this block sets the input to 5 and the other
    // four keep their `reglees` values.
    p.setStateInformation (valide.getData(), (int) valide.getSize());
    attendre (p, { 5.0f, -2.5f, 80.0f, 64.0f, 1.0f }, "a valid block after the hostile ones");
}

TEST (EtatSauve, boundsScanSeesTheNestingTheParserWouldRead)
{
    const auto repeter = [] (const std::string& motif, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += motif;
        return s;
    };
    const auto param = std::string ("<PARAM id=\"entree\" value=\"5\"/>");
    // Forty levels, opened and closed in balance. The cases place them where a parser sees no
    // elements, such as comments or quoted values, and where a scan could lose track of that.
    const auto profond = repeter ("<a>", 40) + repeter ("</a>", 40);
    OrvaneProcessor source;
    juce::MemoryBlock sauve;
    source.getStateInformation (sauve);
    struct Cas
    {
        std::string nom;
        juce::MemoryBlock bloc;
        bool lisible;
    };
    // The two nesting cases sit on either side of profondeurMaxEtat. In "&x <b c=\";", a reader
    // that took everything up to the ';' as the entity's name would swallow the opening quote and
    // then meet the forty tags as real elements. Likewise 0xE2 0x88 announces a third byte, and
    // the '<' stands in its place. Such forms are refused rather than interpreted.
    const Cas cas[] = {
        { "a saved state", sauve, true },
        { "nested to the limit", bloc (EtatsHostiles::imbrication (profondeurMaxEtat - 1)), true },
        { "nested one level past the limit", bloc (EtatsHostiles::imbrication (profondeurMaxEtat)), false },
        { "tags in a comment", bloc (document ("<!--" + profond + "-->" + param)), true },
        { "tags in a CDATA section", bloc (document ("<![CDATA[" + profond + "]]>" + param)), true },
        { "tags in a processing instruction", bloc (document ("<?x " + profond + "?>" + param)), true },
        { "tags in attribute values", bloc (document ("<b v=\"" + profond + "\" w='" + profond + "'/>" + param)), true },
        { "entities", bloc (document ("&lt;&#60;&#x3C;&amp;<b v=\"&quot;&apos;&gt;\"/>" + param)), true },
        { "UTF-8 text", bloc (document ("\xc3\xa9t\xc3\xa9<b v=\"\xe2\x88\x92\"/>" + param)), true },
        { "comments and spaces around the root", bloc ("<!-- c --> <?x?>\n<ORVANE>" + param + "</ORVANE> trailing text"), true },
        { "a quote outside an attribute value", bloc (document ("<x \"" + repeter ("<a>", 40) + "\"/>" + param)), false },
        { "a DOCTYPE", bloc ("<!DOCTYPE ORVANE [<!ENTITY e \"" + profond + "\">]><ORVANE>&e;" + param + "</ORVANE>"), false },
        { "an entity whose ';' lies far away", bloc (document ("&x <b c=\";" + repeter ("<a>", 40) + "\"/>" + param)), false },
        { "a numeric entity without its ';'", bloc (document ("&#60 " + param)), false },
        { "text that is not UTF-8", bloc (document ("\xff<" + param.substr (1))), false },
        { "a lead byte cut short", bloc (document ("\xe2\x88<" + param.substr (1))), false },
        { "an unterminated comment", bloc (document ("<!--" + param)), false },
        { "a '<' inside a tag", bloc (document ("<b <a>/>" + param)), false },
        { "an attribute without a value", bloc (document ("<b v/>" + param)), false },
        { "a closing tag before any opening", bloc ("</ORVANE><ORVANE>" + param + "</ORVANE>"), false },
    };
    for (const auto& c : cas)
    {
        EXPECT_EQ (etatLisibleSansRisque (c.bloc.getData(), (int) c.bloc.getSize()), c.lisible) << c.nom;
        if (c.lisible)
        {
            // What the scan lets through, the framework's parser reads as the state it is (the
            // value tree is left out: it asserts on the text elements some of these hold).
            const auto xml = juce::AudioProcessor::getXmlFromBinary (c.bloc.getData(), (int) c.bloc.getSize());
            ASSERT_NE (xml, nullptr) << c.nom;
            EXPECT_NE (xml->getChildByAttribute ("id", "entree"), nullptr) << c.nom;
        }
        else
        {
            // The blocks built with `param` ask for an input of 5, while a new instance holds 0,
            // so 0 shows that nothing was applied.
            OrvaneProcessor p;
            p.setStateInformation (c.bloc.getData(), (int) c.bloc.getSize());
            EXPECT_EQ (lire (p).entree, 0.0f) << c.nom;
        }
    }
}

TEST (DonneesPriveesVst3, onlyASectionInsideTheBlockAndShapedAsTheWrappersIsRead)
{
    const auto etat = bloc (document ("<PARAM id=\"entree\" value=\"5\"/>"));
    const auto section = EtatsHostiles::sectionPrivee (true);
    // Builds a section by hand: the type name, its closing zero, then raw bytes. The property
    // count comes first and the child count after the properties, so a list starting with 0, 1
    // declares no property and one child.
    const auto arbre = [] (std::initializer_list<int> octets) {
        juce::MemoryOutputStream sortie;
        sortie << "JUCEPrivateData";
        sortie.writeByte (0);
        for (const int o : octets)
            sortie.writeByte ((char) o);
        return sortie.getMemoryBlock();
    };
    struct Cas
    {
        std::string nom;
        juce::MemoryBlock bloc;
        // The size of the section in bytes when it is accepted, 0 when it is not.
        uint64_t attendu;
    };
    // Without a third argument the helper announces the section's real size; the cases below pass
    // one to make the announced size lie while the bytes stay the same.
    const auto complet = EtatsHostiles::avecSectionPrivee (etat, section);
    // The size of 2^32 plus the real size becomes the real size again if cut to 32 bits, so the
    // comparison has to be made in 64 bits. The cases with a true size but a bad tree test the
    // shape alone: counts, children and value types that differ from the wrapper's section.
    const Cas cas[] = {
        { "the wrapper's own section", complet, section.getSize() },
        { "a section of 0x7FFFFFFF bytes", EtatsHostiles::avecSectionPrivee (etat, section, 0x7fffffff), 0 },
        { "a section larger than the block", EtatsHostiles::avecSectionPrivee (etat, section, (int64_t) complet.getSize()), 0 },
        { "a section that leaves no room for the zero bytes",
          EtatsHostiles::avecSectionPrivee (etat, section, (int64_t) (etat.getSize() + section.getSize() + 1)), 0 },
        { "a section of 2^32 bytes and a few", EtatsHostiles::avecSectionPrivee (etat, section, (1ll << 32) + (int64_t) section.getSize()), 0 },
        { "an empty section", EtatsHostiles::avecSectionPrivee (etat, {}, 0), 0 },
        { "a section past the size allowed",
          EtatsHostiles::avecSectionPrivee (etat, juce::MemoryBlock (tailleMaxDonneesPrivees + 1, true)), 0 },
        { "2^31 properties", EtatsHostiles::avecSectionPrivee (etat, arbre ({ 4, 0xff, 0xff, 0xff, 0x7f, 0 })), 0 },
        { "2^31 children", EtatsHostiles::avecSectionPrivee (etat, arbre ({ 0, 4, 0xff, 0xff, 0xff, 0x7f })), 0 },
        { "a child", EtatsHostiles::avecSectionPrivee (etat, arbre ({ 0, 1, 1, 'a', 0, 0, 0 })), 0 },
        { "a string longer than the section", EtatsHostiles::avecSectionPrivee (etat, arbre ({ 1, 'B', 0, 4, 0xff, 0xff, 0xff, 0x7f, 5, 0 })), 0 },
        { "an array", EtatsHostiles::avecSectionPrivee (etat, arbre ({ 1, 'B', 0, 1, 2, 7, 0, 0 })), 0 },
    };
    for (const auto& c : cas)
        EXPECT_EQ (tailleDonneesPriveesVst3 (c.bloc.getData(), c.bloc.getSize()), c.attendu) << c.nom;
}
