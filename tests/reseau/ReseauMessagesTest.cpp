// The network's pure parts: the base port from its variable, the framing, and how messages are
// written and read back from bytes any local process may have sent.
#include "helpers/CompteurAllocations.h"
#include "helpers/LocaleVirgule.h"
#include "reseau/Demandes.h"
#include "reseau/Messages.h"
#include "reseau/Port.h"
#include "reseau/Trame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mirelda::reseau;

namespace
{
// Feeds hand-built bytes to the port reader, the frame reader, the message functions and the
// request queue, without opening a socket. The helpers here make the raw input, well formed or
// not. Frame tests go through encoderTrame and LecteurTrames, while message tests write with
// texteJson or versOctets and read back with lireMessage, whose result typeDe, lireReel, lireTexte
// and lireReglage then query. The port is state shared by the whole process: it is read from the
// environment once, so the test that changes the variable also puts it back in step.
juce::MemoryBlock bytes (std::initializer_list<std::uint8_t> list) { return { list.begin(), list.size() }; }

juce::MemoryBlock header (std::uint32_t magic, std::uint32_t length)
{
    // Magic first, then length, both little-endian whatever the machine: a length of 10 is sent as
    // 0A 00 00 00. Nothing is checked here, so tests can announce lengths that no real frame would
    // have.
    juce::MemoryBlock h (tailleEntete);
    const std::uint32_t words[2] = { juce::ByteOrder::swapIfBigEndian (magic), juce::ByteOrder::swapIfBigEndian (length) };
    h.copyFrom (words, 0, sizeof (words));
    return h;
}

// strlen stops at the first NUL and leaves the terminator out, so a payload with a NUL inside has
// to be made with bytes() instead.
juce::MemoryBlock text (const char* json) { return { json, std::strlen (json) }; }
}

TEST (NetworkPort, baseFromTheVariableReadsAsAtoiAndFallsBackOutsideTheRangeWhereSixPortsExist)
{
    // Reading stops at the first character that is not a digit, after optional blanks and a sign,
    // so "50000x" gives 50000. The lowest port accepted is 1025. The highest is 65530, because the
    // sixth port is then 65530 + 5 = 65535, the last one there is.
    const struct
    {
        const char* text;
        int port;
    } cases[] = {
        { nullptr, 47860 },
        { "", 47860 },
        { "abc", 47860 },
        { "1024", 47860 },
        { "-5", 47860 },
        { "-2000", 47860 },
        { "1025", 1025 },
        { "50000x", 50000 },
        { "  +50001", 50001 },
        { "\t50002 7", 50002 },
        // The six ports must exist: 65530 to 65535 is the last range.
        { "65530", 65530 },
        { "65531", 47860 },
        { "99999999999", 47860 },
        { "99999999999999999999", 47860 },
    };
    // A null char pointer must not be streamed, so the unset case is printed by a name of its own.
    for (const auto& c : cases)
        EXPECT_EQ (portDepuisTexte (c.text), c.port) << (c.text != nullptr ? c.text : "(unset)");
}

TEST (NetworkPort, variableIsReadOnceForTheLifeOfTheProcess)
{
    const int first = lirePort();
    // The new value has to differ from the one already read, or the check below would pass even if
    // the variable were read again.
    setenv ("MIRELDA_PORT_ESSAI", juce::String (first == 50500 ? 50600 : 50500).toRawUTF8(), 1);
    EXPECT_EQ (lirePort(), first);
    // Leaves the variable equal to the port in use, so that whatever reads it later in this
    // process, or in a child of it, agrees with the cached value.
    setenv ("MIRELDA_PORT_ESSAI", juce::String (first).toRawUTF8(), 1);
}

TEST (NetworkFrames, payloadsComeBackWhateverPiecesTheStreamArrivesIn)
{
    juce::MemoryBlock stream;
    const juce::StringArray payloads { "{\"type\":\"bienvenue\"}", "x", juce::String::repeatedString ("é", 3000) };
    // Sizes are counted in UTF-8 bytes, not characters: the 3000 "é" take 6000 bytes. A character
    // count would cut that payload in half and put every later header out of place.
    for (const auto& p : payloads)
        stream.append (encoderTrame ({ p.toRawUTF8(), p.getNumBytesAsUTF8() }).getData(), tailleEntete + p.getNumBytesAsUTF8());
    stream.append (header (enteteMagique, 0).getData(), tailleEntete); // an empty frame carries nothing

    // Pieces of 1 and 7 bytes cut through the two header words, 4096 cuts through the 6000-byte
    // payload, and the last size hands over all the frames in one go.
    for (const std::size_t piece : { (std::size_t) 1, (std::size_t) 7, (std::size_t) 4096, stream.getSize() })
    {
        // A new reader for each piece size, since a reader carries a partly received frame from
        // one call to the next.
        LecteurTrames reader;
        juce::StringArray received;
        const auto* data = static_cast<const std::uint8_t*> (stream.getData());
        for (std::size_t start = 0; start < stream.getSize(); start += piece)
        {
            const auto size = std::min (piece, stream.getSize() - start);
            // One call may stop at the end of a frame with bytes left in the piece, so the loop
            // moves on by what was taken and calls again. The frame is removed by prendreTrame
            // before the next call.
            for (std::size_t offset = 0, taken = 0; offset < size; offset += taken)
                if (reader.lire (data + start + offset, size - offset, taken) == LecteurTrames::Resultat::trame)
                    received.add (reader.prendreTrame().toString());
        }
        // The closing empty frame must add no entry: three payloads in, three strings out.
        EXPECT_EQ (received, payloads) << "pieces of " << piece << " bytes";
    }
}

TEST (NetworkFrames, wrongMagicOrOversizedLengthIsRefusedBeforeAnythingIsStored)
{
    const struct
    {
        const char* name;
        // The limit belongs to the reader, not to the protocol: the same 1 MiB length passes with
        // tailleMaxMessage and is refused with tailleMaxDemande. A length equal to the limit is
        // accepted, one byte more is not.
        std::uint32_t magic, length, limit;
        bool refused;
    } cases[] = {
        { "2 GiB", enteteMagique, 0x7FFFFFFFu, tailleMaxMessage, true },
        { "0xFFFFFFFF", enteteMagique, 0xFFFFFFFFu, tailleMaxMessage, true },
        { "1 MiB + 1", enteteMagique, tailleMaxMessage + 1, tailleMaxMessage, true },
        { "wrong magic", 0x4D495246u, 10, tailleMaxMessage, true },
        { "1 MiB announced, 100 bytes sent", enteteMagique, tailleMaxMessage, tailleMaxMessage, false },
        // What a member accepts from its leader.
        { "4 KiB + 1 to a member", enteteMagique, tailleMaxDemande + 1, tailleMaxDemande, true },
        { "1 MiB to a member", enteteMagique, tailleMaxMessage, tailleMaxDemande, true },
        { "4 KiB to a member", enteteMagique, tailleMaxDemande, tailleMaxDemande, false },
    };
    for (const auto& c : cases)
    {
        auto stream = header (c.magic, c.length);
        // All cases send the same 100 bytes after the header, so an accepted header still leaves
        // its frame incomplete.
        const juce::MemoryBlock body (100, true);
        stream.append (body.getData(), body.getSize());

        LecteurTrames reader (c.limit);
        std::size_t taken = 0;
        // Started after the stream and the reader are built, so that their own memory is not what
        // gets measured.
        CompteurAllocations allocations;
        const auto result = reader.lire (static_cast<const std::uint8_t*> (stream.getData()), stream.getSize(), taken);
        // 256 bytes leave room for the 100 that arrived, but not for the 4 KiB or 1 MiB that the
        // accepted headers announce.
        EXPECT_LE (allocations.plusGrande(), 256u) << c.name << ": the reader stores what arrived, not what was announced";
        EXPECT_EQ (result == LecteurTrames::Resultat::refus, c.refused) << c.name;
        if (c.refused)
        {
            // After a bad header there is no telling where the next frame starts, so one more byte
            // must not set the reader going again.
            EXPECT_EQ (reader.lire (static_cast<const std::uint8_t*> (body.getData()), 1, taken), LecteurTrames::Resultat::refus)
                << c.name << ": a refused stream stays refused";
        }
    }
}

TEST (NetworkMessages, writtenOnOneLineInFieldOrderWithPointDecimalsUnderAnyLocale)
{
    // Must stay alive for the whole test: both the writing and the reading back run under the
    // comma locale, where a locale-aware conversion would write -2,5 and break the JSON.
    const LocaleVirgule comma;
    EXPECT_EQ (texteJson (messageReglerBrut ("plafond", -2.5)), juce::String (R"({"type": "regler", "parametre": "plafond", "brut": -2.5})"));
    EXPECT_EQ (texteJson (messageReglerValeur ("entree", 0.25)), juce::String (R"({"type": "regler", "parametre": "entree", "valeur": 0.25})"));
    EXPECT_EQ (texteJson (messagePiste ("Basse")), juce::String (R"({"type": "piste", "piste": "Basse"})"));
    EXPECT_EQ (texteJson (messageBienvenue()), juce::String (R"({"type": "bienvenue"})"));

    const auto back = lireMessage (versOctets (messageReglerBrut ("plafond", -2.5)));
    EXPECT_EQ (typeDe (back), "regler");
    // -2.5 is exact in binary, so the round trip can be compared without a tolerance.
    EXPECT_EQ (lireReel (back, "brut"), -2.5f);
}

TEST (NetworkMessages, controlCharactersAreEscapedTheJsonWaySoAnyParserReadsThemBack)
{
    // BEL, then a backslash followed by the letter a, which must stay what it is.
    const juce::String name = juce::String ("Bass") + juce::String::charToString (7) + "\\a\t";
    const auto json = texteJson (messagePiste (name));
    EXPECT_EQ (json, juce::String (R"({"type": "piste", "piste": "Bass\u0007\\a\t"})"));
    EXPECT_EQ (lireTexte (lireMessage (versOctets (messagePiste (name))), "piste"), name);
}

TEST (NetworkMessages, payloadsThatAreNotSafeJsonReadAsNoMessage)
{
    // A parser that calls itself at each level could run out of stack on this, so the depth has to
    // be refused before parsing goes that deep.
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    const juce::String deepInString = "{\"type\":\"piste\",\"piste\":\"" + juce::String::repeatedString ("[", 1000) + "\"}";
    // The limit is inclusive: exactly profondeurMax levels still read as an array.
    const juce::String justDeepEnough = juce::String::repeatedString ("[", profondeurMax) + juce::String::repeatedString ("]", profondeurMax);

    EXPECT_TRUE (lireMessage (text (deep.toRawUTF8())).isVoid()) << "100 000 levels";
    // 0xC3 opens a two-byte sequence and needs a byte from 0x80 to 0xBF after it, which 0x28 is
    // not.
    EXPECT_TRUE (lireMessage (bytes ({ '{', '"', 't', '"', ':', 0xC3, 0x28, '}' })).isVoid()) << "invalid UTF-8";
    EXPECT_TRUE (lireMessage (bytes ({ 0xFF, 0xFE, 0x00, 0x01 })).isVoid()) << "garbage";
    EXPECT_TRUE (lireMessage (bytes ({ '[', '-', 0x00, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2,
                                       0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, ']' }))
                     .isVoid())
        << "invalid bytes after a NUL, which would read as 20 digits";
    EXPECT_TRUE (lireMessage (text ("{\"type\":")).isVoid()) << "truncated";
    EXPECT_EQ (typeDe (lireMessage (text (deepInString.toRawUTF8()))), "piste") << "brackets inside strings do not nest";
    EXPECT_TRUE (lireMessage (text (justDeepEnough.toRawUTF8())).isArray());

    // Numbers the parser would overflow on (its integer part into 64 bits, its exponent into an int).
    EXPECT_TRUE (lireMessage (text ("[9999999999999999999]")).isVoid()) << "19 integer digits";
    EXPECT_TRUE (lireMessage (text ("[-1000000000000000000000.5]")).isVoid()) << "22 integer digits before a point";
    EXPECT_TRUE (lireMessage (text ("[1e9999999999]")).isVoid()) << "a 10-digit exponent";
    EXPECT_TRUE (lireMessage (text (("[0." + juce::String::repeatedString ("1", 100) + "]").toRawUTF8())).isVoid()) << "100 decimals";
    // (A minus before a string's digits made the parser overflow: fuzz/graines/moins_avant_chaine.)
    EXPECT_TRUE (lireMessage (text ("[- 1]")).isVoid()) << "a minus that no digit follows";
    // 1e999 passes here although no double can hold it: this stage only protects the parser, and
    // lireReglage turns such a value down later.
    EXPECT_TRUE (lireMessage (text ("[999999999999999999,-1.25e-300,1e999,\"99999999999999999999\"]")).isArray())
        << "18 digits, a 3-digit exponent, and long digits inside a string are fine";
    EXPECT_EQ (typeDe (lireMessage (text ("[1,2]"))), "") << "not an object: no type";
    EXPECT_EQ (typeDe (lireMessage (text ("{\"type\":7}"))), "") << "a type that is not a string";
}

TEST (NetworkMessages, requestsUseBrutFirstAndIgnoreValuesThatAreNotFiniteNumbers)
{
    // 1e300 is a finite double beyond the float range, so it is brought back to the largest float
    // with its sign kept. 1e999 is not finite even as a double, and its request is ignored.
    const float biggest = std::numeric_limits<float>::max();
    const struct
    {
        const char* json;
        bool read;
        const char* parameter;
        float number;
        bool raw;
    } cases[] = {
        { R"({"type":"regler","parametre":"plafond","brut":-8})", true, "plafond", -8.0f, true },
        { R"({"type":"regler","parametre":"entree","valeur":1.5})", true, "entree", 1.5f, false },
        { R"({"type":"regler","parametre":"douceur","brut":10,"valeur":0.9})", true, "douceur", 10.0f, true },
        // A "brut" that is there but unusable is ignored with its request, not replaced by "valeur".
        { R"({"type":"regler","parametre":"douceur","brut":"10","valeur":0.9})", false, "", 0.0f, false },
        { R"({"type":"regler","parametre":"douceur","brut":1e999,"valeur":0.9})", false, "", 0.0f, false },
        { R"({"type":"regler","parametre":"douceur","brut":null,"valeur":0.9})", false, "", 0.0f, false },
        { R"({"type":"regler","parametre":"entree","brut":1e300})", true, "entree", biggest, true },
        { R"({"type":"regler","parametre":"entree","brut":-1e300})", true, "entree", -biggest, true },
        { R"({"type":"regler","parametre":"delta","brut":true})", false, "", 0.0f, false },
        { R"({"type":"regler","parametre":"entree","valeur":-1e999})", false, "", 0.0f, false },
        { R"({"type":"regler","parametre":"entree","valeur":[1]})", false, "", 0.0f, false },
        { R"({"type":"regler","parametre":"entree"})", false, "", 0.0f, false },
        { R"({"type":"regler","parametre":5,"brut":1})", false, "", 0.0f, false },
        { R"({"type":"regler","brut":1})", false, "", 0.0f, false },
    };
    for (const auto& c : cases)
    {
        const auto reglage = lireReglage (lireMessage (text (c.json)));
        // Fatal on a mismatch, because the lines below dereference the optional.
        ASSERT_EQ (reglage.has_value(), c.read) << c.json;
        if (! c.read)
            continue;
        EXPECT_EQ (reglage->parametre, c.parameter) << c.json;
        EXPECT_EQ (reglage->nombre, c.number) << c.json;
        // Tells which field the number came from, true for "brut" and false for "valeur", so
        // whoever applies it knows which scale it is on.
        EXPECT_EQ (reglage->brut, c.raw) << c.json;
    }
}

TEST (NetworkRequests, aLaterRequestForTheSameParameterReplacesTheEarlierOneInItsPlace)
{
    Demandes demandes;
    demandes.deposer ({ "entree", 1.0f, true });
    demandes.deposer ({ "plafond", 0.5f, false });
    demandes.deposer ({ "entree", 3.0f, false });

    // Taking the requests also empties the queue. Three were put in and two come out: "entree"
    // keeps first place with the value and the flag of its second request.
    const auto prises = demandes.prendre();
    ASSERT_EQ (prises.size(), 2u);
    EXPECT_EQ (prises[0].parametre, "entree");
    EXPECT_EQ (prises[0].nombre, 3.0f);
    EXPECT_FALSE (prises[0].brut) << "the latest request whole, not a mix of the two";
    EXPECT_EQ (prises[1].parametre, "plafond");
    EXPECT_TRUE (demandes.vide());

    // The IDs p0 to p999 are all different, so none replaces another and only the cap can limit
    // the count.
    for (int i = 0; i < 1000; ++i)
        demandes.deposer ({ "p" + juce::String (i), 0.0f, true });
    EXPECT_EQ (demandes.prendre().size(), Demandes::nbMax) << "requests for ever more IDs are not kept";
}
