// Saved state: round trips, and blocks a host (or a damaged project file) may hand back.
#include "helpers/LocaleVirgule.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// A state block laid out byte by byte: magic, little-endian length, the text, a zero byte.
juce::MemoryBlock bloc (const std::string& xml, uint32_t magie = 0x21324356, int64_t longueur = -1)
{
    // JUCE streams write integers with the least significant byte first, so the default magic
    // 0x21324356 is stored as the bytes 56 43 32 21.
    juce::MemoryOutputStream sortie;
    sortie.writeInt ((int) magie);
    // A negative longueur asks for the real text size. A test that wants a negative length in the
    // header therefore passes 0x80000000u, which is positive as an int64_t and becomes negative
    // only in this cast to int.
    sortie.writeInt ((int) (longueur >= 0 ? longueur : (int64_t) xml.size()));
    sortie.write (xml.data(), xml.size());
    sortie.writeByte (0);
    return sortie.getMemoryBlock();
}

// The children are pasted in unescaped, so callers supply finished XML. A different racine builds
// a document whose root name is accepted or refused by the load under test.
std::string document (const std::string& enfants, const std::string& racine = "ORVANE")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + racine + ">" + enfants + "</" + racine + ">";
}

// The tests fill this by position, so the field order must stay the same here, in lire and in
// every braced list.
struct Valeurs
{
    float entree, plafond, caractere, douceur, delta;
};

Valeurs lire (OrvaneProcessor& p)
{
    // getRawParameterValue gives the value in the parameter's own units, not the 0 to 1 form, and
    // returns null for an unknown id, so the ids here must match the processor's.
    auto v = [&] (const char* id) { return p.parametres.getRawParameterValue (id)->load(); };
    return { v ("entree"), v ("plafond"), v ("caractere"), v ("douceur"), v ("delta") };
}

// Puts the processor in a known state before a load, so that a value left alone can be told from
// one that was written.
void regler (OrvaneProcessor& p, Valeurs v)
{
    ecrireParametre (*p.parametres.getParameter ("entree"), v.entree);
    ecrireParametre (*p.parametres.getParameter ("plafond"), v.plafond);
    ecrireParametre (*p.parametres.getParameter ("caractere"), v.caractere);
    ecrireParametre (*p.parametres.getParameter ("douceur"), v.douceur);
    ecrireParametre (*p.parametres.getParameter ("delta"), v.delta);
}

void attendre (OrvaneProcessor& p, Valeurs attendu, const std::string& contexte)
{
    // The tolerance of 1e-4 leaves room for values such as 7.3, which have no exact float form,
    // while still catching a wrong step or a lost decimal.
    const auto v = lire (p);
    EXPECT_NEAR (v.entree, attendu.entree, 1e-4f) << contexte;
    EXPECT_NEAR (v.plafond, attendu.plafond, 1e-4f) << contexte;
    EXPECT_NEAR (v.caractere, attendu.caractere, 1e-4f) << contexte;
    EXPECT_NEAR (v.douceur, attendu.douceur, 1e-4f) << contexte;
    EXPECT_NEAR (v.delta, attendu.delta, 1e-4f) << contexte;
}

// What a new processor is expected to hold; the last test relies on it for the parameters its
// hand-made block does not name.
const Valeurs defauts { 0.0f, -1.0f, 50.0f, 30.0f, 0.0f };
// Differs from the defaults in all five fields, so a load that resets a parameter cannot pass for
// one that kept it.
const Valeurs reglees { 7.3f, -2.5f, 80.0f, 64.0f, 1.0f };
}

TEST (EtatSauve, blockHasTheFrameworkLayoutAndOneParamPerParameter)
{
    OrvaneProcessor p;
    regler (p, reglees);
    juce::MemoryBlock b;
    p.getStateInformation (b);

    // Eight header bytes and the final zero make 9, so anything larger holds some text. The
    // assertion stops the test before the fixed offsets below are read.
    ASSERT_GT (b.getSize(), 9u);
    const auto* o = static_cast<const uint8_t*> (b.getData());
    EXPECT_EQ (o[0], 0x56);
    EXPECT_EQ (o[1], 0x43);
    EXPECT_EQ (o[2], 0x32);
    EXPECT_EQ (o[3], 0x21);
    // The top byte is widened to unsigned before the shift, since a byte of 0x80 or more moved up
    // by 24 would not fit in a signed int.
    const uint32_t n = o[4] | (o[5] << 8) | (o[6] << 16) | ((uint32_t) o[7] << 24);
    EXPECT_EQ (n, b.getSize() - 9);
    EXPECT_EQ (o[b.getSize() - 1], 0);

    // The text starts after the magic and the length, and n leaves out the final zero.
    const auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) o + 8, (int) n));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVANE");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 5);
    for (auto* enfant : xml->getChildIterator())
        EXPECT_EQ (enfant->getTagName(), "PARAM");
    // 1.0 is exact in binary and can be compared for equality; the ceiling gets a small margin for
    // its trip through float and text.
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
        // The target starts away from the values to be loaded. For the defaults this matters most:
        // on an untouched processor, a load that did nothing would pass.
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
        // The whole state expected after the load, including the parameters the block does not
        // mention.
        Valeurs attendu;
    };
    const auto xml = [] (const std::string& enfants) { return bloc (document (enfants)); };
    // Each case starts from reglees, so a parameter the block omits must keep 7.3, -2.5, 80, 64 or
    // 1. In the range case an input of 40 stops at 24 and a ceiling of -8 at -6; in the step case
    // 12.4 becomes 12. The last block claims 100000 bytes but must still load from the bytes
    // present.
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
        // A new processor for each case keeps one block's effect out of the next.
        OrvaneProcessor p;
        regler (p, reglees);
        p.setStateInformation (c.bloc.getData(), (int) c.bloc.getSize());
        attendre (p, c.attendu, c.nom);
    }
}

TEST (EtatSauve, unreadableBlocksAndValuesChangeNothing)
{
    const auto xml = [] (const std::string& enfants) { return bloc (document (enfants)); };
    // The eight-byte case keeps the header and nothing after it. The random bytes begin with the
    // right magic, then claim a length of 0x7fffffff with only three bytes behind it.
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
    // None of these is a finite number on its own: 1e999 overflows, and 3dB has text left over. An
    // empty value must keep the current setting, unlike a missing value attribute, which the
    // previous test expects to give the default.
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
        // getValue is the normalised value a host sees, so it is checked apart from the raw values
        // read by attendre.
        for (auto* param : p.getParameters())
            EXPECT_TRUE (std::isfinite (param->getValue()) && param->getValue() >= 0.0f && param->getValue() <= 1.0f) << nom;
    }
}

TEST (EtatSauve, savingAfterALowerCaseRootWritesTheCanonicalRoot)
{
    OrvaneProcessor p;
    const auto b = bloc (document ("<PARAM id=\"entree\" value=\"5\"/>", "orvane"));
    p.setStateInformation (b.getData(), (int) b.getSize());
    juce::MemoryBlock sauve;
    p.getStateInformation (sauve);
    // Reading the saved block with the framework's own function also checks that its header is one
    // the framework accepts.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (sauve.getData(), (int) sauve.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVANE");
}

TEST (EtatSauve, aHostWithACommaDecimalLocaleGetsItsProjectBack)
{
    // The framework writes "7.3" whatever the locale; a locale-bound reader would read 7 with
    // text left over, drop every value and reopen the project at its defaults.
    const LocaleVirgule locale;
    OrvaneProcessor source;
    regler (source, reglees);
    juce::MemoryBlock b;
    source.getStateInformation (b);

    // Left at its defaults on purpose: they differ from the saved values in every field, so a load
    // that drops them is seen.
    OrvaneProcessor cible;
    cible.setStateInformation (b.getData(), (int) b.getSize());
    attendre (cible, reglees, "saved and loaded under de_DE.UTF-8");

    // The round trip above would also pass if writer and reader both used commas. This fixed text
    // with decimal points tests the reader alone.
    const auto main = bloc (document ("<PARAM id=\"entree\" value=\"7.3\"/><PARAM id=\"plafond\" value=\"-2.5\"/>"));
    OrvaneProcessor p;
    p.setStateInformation (main.getData(), (int) main.getSize());
    attendre (p, { 7.3f, -2.5f, 50.0f, 30.0f, 0.0f }, "hand-made block under de_DE.UTF-8");
}
