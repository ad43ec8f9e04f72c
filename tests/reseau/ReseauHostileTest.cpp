// Whatever a local process that listens on the leader's ports sends, an instance keeps running,
// keeps its settings, holds no more than one bounded message at a time, and stays reachable.
#include "helpers/GestureLog.h"
#include "helpers/MembreFixture.h"
#include "reseau/Trame.h"

#include <chrono>
#include <thread>

namespace
{
// Takes the length as given instead of measuring a payload, so a test can announce a size that the
// bytes behind the header do not match.
juce::MemoryBlock frameHeader (std::uint32_t magic, std::uint32_t length)
{
    // Both words end up little-endian in memory on either kind of machine: a length of 2 gives the
    // bytes 02 00 00 00.
    const std::uint32_t words[2] = { juce::ByteOrder::swapIfBigEndian (magic), juce::ByteOrder::swapIfBigEndian (length) };
    return { words, sizeof (words) };
}

// The length is counted in UTF-8 bytes, without the terminating null. The text is framed as it is,
// whether or not it is JSON.
juce::MemoryBlock frameOf (const juce::String& payload)
{
    return encoderTrame ({ payload.toRawUTF8(), payload.getNumBytesAsUTF8() });
}

// For payloads that are not well-formed text: 0xC3, for instance, opens a two-byte UTF-8 sequence
// that 0x28 cannot continue.
juce::MemoryBlock frameOfBytes (std::initializer_list<std::uint8_t> payload)
{
    return encoderTrame ({ payload.begin(), payload.size() });
}

// `a` is taken by value, so the append leaves the caller's block as it was.
juce::MemoryBlock plus (juce::MemoryBlock a, const juce::MemoryBlock& b)
{
    a.append (b.getData(), b.getSize());
    return a;
}

// `caractere` is left out because the sync requests change it. The order is fixed, so two results
// can be compared as whole arrays.
juce::StringArray texts (const juce::var& report)
{
    juce::StringArray all;
    for (const auto* id : { ids::entree, ids::plafond, ids::douceur, ids::delta })
        all.add (entry (report, id).getProperty ("texte", {}).toString());
    return all;
}

class HostileLeader : public MemberWithRawLeader
{
protected:
    void SetUp() override
    {
        connect();
        before = texts (rapportParametres (*processor));
    }

    /** Nothing but `caractere` (the sync's parameter) changed, and no other gesture was made. */
    void expectSettingsIntact (const GestureLog& log, const char* name)
    {
        EXPECT_EQ (texts (rapportParametres (*processor)), before) << name;
        // The texts above show only where the values ended; the log also catches a gesture that
        // put a value back where it was.
        for (const auto& event : log.events)
            EXPECT_TRUE (event.endsWith (ids::caractere)) << name << ": " << event;
    }

    juce::StringArray before;
};
}

TEST_F (HostileLeader, framesThatCannotBeTrustedEndTheConnectionAndTheMemberComesBack)
{
    juce::MemoryBlock garbage (64);
    // A fixed seed gives the same 64 bytes on each run, so a failure can be reproduced.
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());

    // Several cases are a header with nothing behind it: the member has to hang up on the
    // announced length alone, without waiting for a payload.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "length 2 GiB", plus (frameHeader (enteteMagique, 0x7FFFFFFFu), frameOf ("{}")) },
        { "length 0xFFFFFFFF", frameHeader (enteteMagique, 0xFFFFFFFFu) },
        { "length 1 MiB + 1", frameHeader (enteteMagique, tailleMaxMessage + 1) },
        // Parsing a megabyte of JSON costs seconds: a member takes no more than a request needs.
        { "length 1 MiB", frameHeader (enteteMagique, tailleMaxMessage) },
        { "length 4 KiB + 1", frameHeader (enteteMagique, tailleMaxDemande + 1) },
        { "wrong magic", plus (frameHeader (0x4D495246u, 2), frameOf ("{}")) },
        { "garbage", garbage },
    };
    for (const auto& c : cases)
    {
        GestureLog log (*processor);
        ASSERT_TRUE (leader->sendBytes (c.bytes.getData(), c.bytes.getSize())) << c.name;
        EXPECT_TRUE (leader->memberHungUp (2000)) << c.name << ": still connected";

        // Each pass must end with a new connection whose "bonjour" has been read, since the next
        // case is sent on it.
        ASSERT_TRUE (leader->accept()) << c.name << ": the member did not come back";
        EXPECT_EQ (typeDe (leader->receive()), "bonjour") << c.name;
        // No sync is sent in this test, so here even a gesture on `caractere` is a failure.
        EXPECT_EQ (log.events.size(), 0) << c.name;
        EXPECT_EQ (texts (rapportParametres (*processor)), before) << c.name;
    }
}

TEST_F (HostileLeader, messagesThatSayNothingUsableAreIgnoredAndTheConnectionGoesOn)
{
    // As deep as a frame a member accepts can hold.
    const juce::String deep = juce::String::repeatedString ("[", 2000) + juce::String::repeatedString ("]", 2000);
    // Most cases carry a value that a lenient reading would apply and so reveal: -3 where
    // `plafond` holds -1, or true, which would read as 1, for `delta`. A usable `valeur` does not
    // rescue a `brut` of the wrong type.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "invalid UTF-8", frameOfBytes ({ '{', '"', 't', 'y', 'p', 'e', '"', ':', '"', 0xC3, 0x28, '"', '}' }) },
        { "not JSON", frameOf ("regler plafond -3") },
        { "nesting 2 000 deep", frameOf (deep) },
        { "brut not finite", frameOf (R"({"type":"regler","parametre":"plafond","brut":1e999})") },
        { "valeur not finite", frameOf (R"({"type":"regler","parametre":"plafond","valeur":-1e999})") },
        { "NaN as text", frameOf (R"({"type":"regler","parametre":"plafond","brut":NaN})") },
        { "brut a string", frameOf (R"({"type":"regler","parametre":"plafond","brut":"-3"})") },
        { "brut a string beside a valeur", frameOf (R"({"type":"regler","parametre":"plafond","brut":"-3","valeur":0.5})") },
        { "brut an object", frameOf (R"({"type":"regler","parametre":"plafond","brut":{"v":-3}})") },
        { "brut a boolean", frameOf (R"({"type":"regler","parametre":"delta","brut":true})") },
        { "parametre not a string", frameOf (R"({"type":"regler","parametre":["plafond"],"brut":-3})") },
        { "type not a string", frameOf (R"({"type":["regler"],"parametre":"plafond","brut":-3})") },
        { "no value", frameOf (R"({"type":"regler","parametre":"plafond"})") },
        { "empty frame", frameHeader (enteteMagique, 0) },
    };

    // Goes up by one per case, so a sync is never satisfied by the value the previous one left.
    float sync = 0.0f;
    for (const auto& c : cases)
    {
        GestureLog log (*processor);
        ASSERT_TRUE (leader->sendBytes (c.bytes.getData(), c.bytes.getSize())) << c.name;
        // The request names an unknown parameter and changes nothing itself; the sync comes after
        // the bad frame on the same connection, so the checks below run once that frame has been
        // dealt with.
        sendThenSync (messageReglerBrut ("inconnu", 0.0), ++sync);
        expectSettingsIntact (log, c.name);
    }
    EXPECT_TRUE (processor->membre.estConnecte());
}

TEST_F (HostileLeader, aFrameThatNeverEndsHoldsOnlyWhatArrived)
{
    GestureLog log (*processor);
    // The announced length is the largest a member accepts, so it is not refused outright. The
    // inner frame, its own header included, counts as the first few bytes of that payload.
    const auto stall = plus (frameHeader (enteteMagique, tailleMaxDemande), frameOf (R"({"type":"regler")"));
    ASSERT_TRUE (leader->sendBytes (stall.getData(), stall.getSize()));
    pumpFor (300);
    EXPECT_TRUE (processor->membre.estConnecte()) << "waiting for the rest is not an error";

    // Only the end of the connection frees the member from its wait; the half request must then be
    // dropped, not applied.
    leader->closeClient();
    ASSERT_TRUE (leader->accept()) << "the member did not come back";
    EXPECT_EQ (typeDe (leader->receive()), "bonjour");
    expectSettingsIntact (log, "stalled frame");
}

TEST_F (HostileLeader, aFloodOfFramesReachesTheMessageThreadAsAFewBatchesNotFrameByFrame)
{
    constexpr int count = 2000;
    const auto one = frameOf (R"({"type":"regler","parametre":"inconnu","brut":1})");
    juce::MemoryOutputStream stream;
    for (int i = 0; i < count; ++i)
        stream.write (one.getData(), one.getSize());
    // Bytes arrive in order, so `caractere` reaching 77 shows that the 2000 frames before it have
    // been read.
    const auto flood = plus (stream.getMemoryBlock(), frameOf (texteJson (messageReglerBrut (ids::caractere, 77.0))));

    // Every request the message thread is handed goes through this callback.
    int handed = 0;
    // `apply` holds a copy of the callback being replaced, so requests still take effect and the
    // wrapper does not call itself.
    processor->membre.reglerBrut = [&handed, apply = processor->membre.reglerBrut] (const juce::String& id, float v) {
        ++handed;
        apply (id, v);
    };

    GestureLog log (*processor);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> sent { false };
    // Sending can block once the socket's buffers are full, so it has its own thread while this
    // one goes on pumping messages.
    std::thread sender ([&] { leader->sendBytes (flood.getData(), flood.getSize()); sent = true; });
    EXPECT_TRUE (pumpUntil ([&] { return raw (*processor, ids::caractere) == 77.0f; })) << "the last frame never arrived";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    sender.join();

    EXPECT_TRUE (sent);
    // One batch per full period elapsed, plus two for the partial periods at either end. With a
    // period of 50 ms, 120 ms would allow 2 + 2 = 4 batches, hence 8 calls at most, against 2001
    // requests sent.
    const int batches = 2 + (int) (ms / processor->membre.delais.periode);
    EXPECT_LE (handed, 2 * batches) << count + 1 << " requests in " << ms << " ms, two parameters per batch";
    expectSettingsIntact (log, "flood");
    EXPECT_TRUE (processor->membre.estConnecte());
}
