// File names as bytes: what is not UTF-8 comes back as it was, and is shown without control bytes.
#include "hote/fichiers/Octets.h"

#include <gtest/gtest.h>

TEST (Octets, aNameThatIsNotUtf8KeepsItsBytesAndIsShownWithoutControlBytes)
{
    struct Cas
    {
        std::string octets;
        bool utf8;
        const char* lisible;
    };
    const Cas cas[] = {
        { "Caf\xc3\xa9.wav", true, "Caf\xc3\xa9.wav" },
        { "Caf\xe9.wav", false, "Caf\\xE9.wav" },               // Latin-1
        { "a\xc0\xaf.wav", false, "a\\xC0\\xAF.wav" },          // an overlong '/'
        { "a\xed\xb3\xa9.wav", false, "a\\xED\\xB3\\xA9.wav" }, // a surrogate's own UTF-8, which would read back as an escape
        { "new\nline\t.wav", true, "new\\x0Aline\\x09.wav" },
        { "\xf0\x9f\x8e\xb5", true, "\xf0\x9f\x8e\xb5" },
    };
    for (const auto& c : cas)
    {
        const auto texte = hote::depuisOctets (c.octets);
        EXPECT_EQ (hote::octets (texte), c.octets) << c.lisible;
        EXPECT_EQ (hote::estUtf8 (texte), c.utf8) << c.lisible;
        EXPECT_EQ (hote::lisible (texte), juce::String::fromUTF8 (c.lisible));
    }
    const juce::String ligne ("a\\b\r\nc\n");
    EXPECT_EQ (hote::surUneLigne (ligne).indexOfAnyOf ("\r\n"), -1);
    EXPECT_EQ (hote::depuisUneLigne (hote::surUneLigne (ligne)), ligne);
}
