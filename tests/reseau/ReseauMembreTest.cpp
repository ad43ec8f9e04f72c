// Instances on the network, over real loopback sockets: finding the leader, introducing
// themselves, reporting changes, taking the leader's requests, and surviving the leader's loss.
#include "helpers/GestureLog.h"
#include "helpers/MembreFixture.h"
#include "reseau/Chef.h"

#include <atomic>
#include <chrono>
#include <thread>

TEST_F (MemberWithRawLeader, findsALeaderOnTheFourthPortAndIntroducesItselfWithTypedFields)
{
    connect (3);

    EXPECT_FALSE (leader->lastText.containsChar ('\n')) << "one line";
    EXPECT_EQ (fieldNames (bonjour), juce::StringArray ({ "type", "id", "plugin", "role", "version", "piste", "logiciel", "parametres" }));
    for (const auto* field : { "id", "plugin", "role", "version", "piste", "logiciel" })
        EXPECT_TRUE (bonjour.getProperty (field, {}).isString()) << field;

    const auto id = bonjour.getProperty ("id", {}).toString();
    EXPECT_EQ (id, processor->membre.id);
    EXPECT_TRUE (id.length() == 32 && id.containsOnly ("0123456789abcdef")) << id;
    EXPECT_EQ (id[12], '4') << "a version-4 UUID";
    EXPECT_EQ (bonjour.getProperty ("plugin", {}).toString(), "Orvane");
    EXPECT_EQ (bonjour.getProperty ("role", {}).toString(), "plugin");
    EXPECT_EQ (bonjour.getProperty ("version", {}).toString(), "1.0.0");
    EXPECT_EQ (bonjour.getProperty ("piste", {}).toString(), "") << "no track name from the host yet";
    EXPECT_EQ (bonjour.getProperty ("logiciel", {}).toString(), juce::PluginHostType().getHostDescription());

    const auto report = bonjour.getProperty ("parametres", {});
    ASSERT_TRUE (report.isArray());
    ASSERT_EQ (report.size(), 5);
    const char* const expectedIds[] = { "entree", "plafond", "caractere", "douceur", "delta" };
    for (int i = 0; i < 5; ++i)
    {
        const auto& p = report[i];
        EXPECT_EQ (p.getProperty ("id", {}).toString(), expectedIds[i]);
        EXPECT_EQ (fieldNames (p), juce::StringArray ({ "id", "nom", "valeur", "brut", "texte", "pas" }));
        EXPECT_TRUE (p.getProperty ("nom", {}).isString() && p.getProperty ("texte", {}).isString());
        EXPECT_TRUE (p.getProperty ("valeur", {}).isDouble() && p.getProperty ("brut", {}).isDouble());
        EXPECT_TRUE (p.getProperty ("pas", {}).isInt());
    }
    EXPECT_EQ ((double) entry (report, "plafond").getProperty ("brut", {}), -1.0);
    EXPECT_EQ (entry (report, "plafond").getProperty ("texte", {}).toString(), "-1.0 dBTP");
    EXPECT_EQ (entry (report, "caractere").getProperty ("texte", {}).toString(), "50 %");
    EXPECT_EQ (entry (report, "delta").getProperty ("texte", {}).toString(), "Off");
    EXPECT_EQ ((int) entry (report, "delta").getProperty ("pas", {}), 2);
}

TEST_F (MemberWithRawLeader, reportsOnlyWhatChangedBetweenTwoLooksAndEachNewTrackNameOnce)
{
    connect();
    auto& entree = *processor->parametres.getParameter (ids::entree);
    const auto brut = [] (const juce::var& report) {
        return (double) entry (report.getProperty ("parametres", {}), "entree").getProperty ("brut", {});
    };
    // Takes the reports until the one that holds `valeur`.
    const auto jusqua = [&] (juce::var report, float valeur) {
        while (typeDe (report) == "parametres" && brut (report) != valeur)
            report = leader->receive();
        return report;
    };

    // Two writes in a row fall between two of the member's looks, unless a look happens to come
    // between them: the next pair then shows which member this is, one that reports every write
    // showing the first value of every pair.
    bool finaleSeule = false;
    for (float valeur = 3.0f; valeur < 20.0f && ! finaleSeule; valeur += 4.0f)
    {
        ecrireParametre (entree, valeur);
        ecrireParametre (entree, valeur + 2.0f);
        const auto report = leader->receive();
        ASSERT_EQ (typeDe (report), "parametres");
        finaleSeule = brut (report) == valeur + 2.0f;
        ASSERT_EQ (typeDe (jusqua (report, valeur + 2.0f)), "parametres") << "the final value is reported";
    }
    EXPECT_TRUE (finaleSeule) << "each pair of writes was reported write by write";

    // A change and its undo between two looks make no report, and the track name goes once.
    const float avant = raw (*processor, ids::entree);
    bool sansRapport = false;
    for (int essai = 0; essai < 4 && ! sansRapport; ++essai)
    {
        const juce::String piste = essai == 0 ? "Basse" : "Basse " + juce::String (essai);
        ecrireParametre (entree, avant + 2.0f);
        ecrireParametre (entree, avant);
        processor->updateTrackProperties ({ piste, {} });
        processor->updateTrackProperties ({ piste, {} });
        processor->updateTrackProperties ({ {}, {} }); // a host that knows no name says nothing of it
        auto suivant = leader->receive();
        sansRapport = typeDe (suivant) == "piste";
        if (! sansRapport)
        {
            // A look between the change and its undo: both come, around the track name.
            EXPECT_EQ (brut (suivant), avant + 2.0f) << leader->lastText;
            suivant = leader->receive();
        }
        EXPECT_EQ (leader->lastText, R"({"type": "piste", "piste": ")" + piste + "\"}");
        if (! sansRapport)
        {
            ASSERT_EQ (typeDe (jusqua (leader->receive(), avant)), "parametres");
        }
    }
    EXPECT_TRUE (sansRapport) << "every change and its undo were reported";
    EXPECT_TRUE (leader->receive (750).isVoid()) << "sent again: " << leader->lastText;
}

TEST_F (MemberWithRawLeader, requestsSetParametersAsOneGestureEachAndTheNextReportConfirmsThem)
{
    connect();
    const struct
    {
        const char* name;
        juce::var message;
        const char* id;
        float start, expected;
    } cases[] = {
        { "brut below the range", messageReglerBrut (ids::plafond, -8.0), ids::plafond, -1.0f, -6.0f },
        { "brut snapped to the step", messageReglerBrut (ids::plafond, -2.04), ids::plafond, -1.0f, -2.0f },
        { "valeur above 1", messageReglerValeur (ids::entree, 1.5), ids::entree, 0.0f, 24.0f },
        { "delta brut 1", messageReglerBrut (ids::delta, 1.0), ids::delta, 0.0f, 1.0f },
        { "brut wins over valeur", lireMessage (versOctets (juce::JSON::parse (R"({"type":"regler","parametre":"douceur","brut":10,"valeur":0.9})"))),
          ids::douceur, 30.0f, 10.0f },
    };
    for (const auto& c : cases)
    {
        ecrireParametre (*processor->parametres.getParameter (c.id), c.start);
        GestureLog log (*processor);
        ASSERT_TRUE (leader->sendMessage (c.message));
        EXPECT_TRUE (pumpUntil ([&] { return raw (*processor, c.id) == c.expected; })) << c.name << ": " << raw (*processor, c.id);
        EXPECT_EQ (log.events, GestureLog::oneGestureEach ({ c.id })) << c.name;
    }

    juce::var report;
    while (typeDe (report = leader->receive()) == "parametres"
           && (double) entry (report.getProperty ("parametres", {}), "douceur").getProperty ("brut", {}) != 10.0) {}
    EXPECT_EQ (entry (report.getProperty ("parametres", {}), "douceur").getProperty ("texte", {}).toString(), "10 %")
        << "the leader sees its own change come back";
}

TEST_F (MemberWithRawLeader, requestsThatChangeNothingMakeNoGesture)
{
    connect();
    ecrireParametre (*processor->parametres.getParameter (ids::plafond), -2.0f);
    const auto before = rapportParametres (*processor);
    GestureLog log (*processor);

    sendThenSync (messageReglerValeur (ids::delta, 0.4), 60.0f);   // snaps to off, which it is
    sendThenSync (messageReglerBrut (ids::plafond, -2.04), 61.0f); // snaps to what it holds
    sendThenSync (messageReglerBrut (ids::entree, -3.0), 62.0f);   // limited to what it holds
    sendThenSync (messageReglerBrut ("volume", 3.0), 63.0f);
    sendThenSync (messageReglerValeur ("", 0.5), 64.0f);

    for (const auto* id : { ids::entree, ids::plafond, ids::douceur, ids::delta })
        EXPECT_EQ (entry (rapportParametres (*processor), id).getProperty ("texte", {}).toString(),
                   entry (before, id).getProperty ("texte", {}).toString())
            << id;
    EXPECT_EQ (processor->parametres.getParameter (ids::delta)->getValue(), 0.0f) << "valeur 0.4 leaves delta off, not at 0.4";
    for (const auto& event : log.events)
        EXPECT_TRUE (event.endsWith (ids::caractere)) << "only the sync requests make gestures: " << event;
}

TEST_F (MemberWithRawLeader, aFloodOfRequestsMakesAtMostOneGesturePerParameterAndPeriodAndEndsOnTheLast)
{
    connect();
    constexpr int count = 20000;
    auto& caractere = *processor->parametres.getParameter (ids::caractere);
    const auto flood = [&] (auto&& value) {
        juce::MemoryOutputStream bytes;
        for (int i = 0; i < count; ++i)
        {
            const auto frame = encoderTrame (versOctets (messageReglerBrut (ids::caractere, value (i))));
            bytes.write (frame.getData(), frame.getSize());
        }
        return bytes.getMemoryBlock();
    };

    {
        // Requests for the value the parameter holds: the host sees nothing at all.
        GestureLog log (*processor);
        const auto same = flood ([] (int) { return 50.0; });
        ASSERT_TRUE (leader->sendBytes (same.getData(), same.getSize()));
        sendThenSyncOn (ids::douceur, 31.0f);
        EXPECT_EQ (log.events.joinIntoString (" "), "begin douceur value douceur end douceur");
    }
    {
        // Requests that change it every time: collapsed to one per period, the last one winning.
        GestureLog log (*processor);
        const auto changing = flood ([] (int i) { return i == count - 1 ? 77.0 : (double) (i % 2); });
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE (leader->sendBytes (changing.getData(), changing.getSize()));
        ASSERT_TRUE (pumpUntil ([&] { return raw (*processor, ids::caractere) == 77.0f; }, 30000)) << "the last request never arrived";
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

        const int gestures = log.events.size() / 3;
        const int bound = 2 + (int) (ms / processor->membre.delais.periode);
        EXPECT_LE (gestures, bound) << count << " requests in " << ms << " ms";
        EXPECT_EQ (caractere.getValue(), caractere.convertTo0to1 (77.0f));
    }
}

TEST_F (MemberWithRawLeader, aLeaderThatDropsItsMembersAtOnceIsFoundAgainEveryTimeAtAGrowingInterval)
{
    connect();
    const auto periode = processor->membre.delais.periode;
    std::vector<std::chrono::steady_clock::time_point> accepted { std::chrono::steady_clock::now() };
    for (int i = 0; i < 4; ++i)
    {
        // Hung up as soon as it came: the loss can reach the member before its connection is made.
        leader->closeClient();
        ASSERT_TRUE (leader->accept (20000)) << "the member stopped looking after " << i + 1 << " losses";
        accepted.push_back (std::chrono::steady_clock::now());
    }

    // It waited one period, then two, four and eight (capped at the search period).
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (accepted.back() - accepted.front()).count();
    const int leastWaited = periode + 2 * periode + 4 * periode + std::min (8 * periode, processor->membre.delais.rechercheMax);
    EXPECT_GE (ms, leastWaited * 9 / 10) << "ms between the first and the fifth connection";
}

TEST (MemberAndLeader, memberComesBackWithANewBonjourAndTheSameIdAfterTheLeaderRestarts)
{
    const int port = lirePort();
    juce::StringArray ids; // "leader: id number" for each member introduced to each leader
    auto leader = std::make_unique<Chef>();
    auto watch = [&] (Chef& c, int generation) {
        c.surChangement = [&ids, &c, generation] {
            for (const auto& [client, record] : c.lireMembres())
                if (const auto seen = juce::String (generation) + ": " + record.id + " " + juce::String (record.numero);
                    record.id.isNotEmpty() && ! ids.contains (seen))
                    ids.add (seen);
        };
    };
    watch (*leader, 1);
    ASSERT_TRUE (leader->beginWaitingForSocket (port, hoteLocal));

    OrvaneProcessor processor;
    ASSERT_TRUE (pumpUntil ([&] { return ids.size() == 1; }));
    EXPECT_EQ (ids[0], "1: " + processor.membre.id + " 1") << "numbers start at 1";

    leader.reset();
    ASSERT_TRUE (pumpUntil ([&] { return ! processor.membre.estConnecte(); })) << "the loss was not noticed";

    leader = std::make_unique<Chef>();
    watch (*leader, 2);
    ASSERT_TRUE (leader->beginWaitingForSocket (port, hoteLocal));
    ASSERT_TRUE (pumpUntil ([&] { return ids.size() == 2; })) << "no new bonjour";
    EXPECT_EQ (ids[1], "2: " + processor.membre.id + " 1") << "same id, numbered by the new leader";
    leader.reset();
}

TEST (MemberAndLeader, leaderNumbersMembersFromOneAndForgetsThemWhenTheyLeave)
{
    Chef leader;
    int changes = 0;
    leader.surChangement = [&] { ++changes; };
    ASSERT_TRUE (leader.beginWaitingForSocket (lirePort(), hoteLocal));

    auto first = std::make_unique<OrvaneProcessor>();
    OrvaneProcessor second;
    ASSERT_TRUE (pumpUntil ([&] { return leader.lireMembres().size() == 2; }));
    juce::Array<int> numbers;
    juce::StringArray memberIds, hosts;
    for (const auto& [client, record] : leader.lireMembres())
    {
        numbers.add (record.numero);
        memberIds.addIfNotAlreadyThere (record.id);
        hosts.addIfNotAlreadyThere (record.logiciel);
    }
    numbers.sort();
    EXPECT_EQ (numbers, juce::Array<int> ({ 1, 2 }));
    EXPECT_EQ (memberIds.size(), 2) << "two instances, two ids";
    EXPECT_EQ (hosts.size(), 1) << "one host";
    EXPECT_GE (changes, 2);

    first.reset();
    ASSERT_TRUE (pumpUntil ([&] { return leader.lireMembres().size() == 1; })) << "a member's loss keeps its record";
    EXPECT_EQ (leader.lireMembres().begin()->second.id, second.membre.id);
}

TEST (MemberAndLeader, leaderDestroyedWithAClientCleanUpPendingLeavesNothingToRun)
{
    auto leader = std::make_unique<Chef>();
    ASSERT_TRUE (leader->beginWaitingForSocket (lirePort(), hoteLocal));
    {
        OrvaneProcessor processor;
        ASSERT_TRUE (pumpUntil ([&] { return leader->lireMembres().size() == 1; }));
    }
    // The member's loss reaches the leader, which posts its client's clean-up...
    ASSERT_TRUE (pumpUntil ([&] { return leader->lireMembres().empty(); }));
    leader.reset(); // ...and is gone before the clean-up runs.
    pumpFor (100);
}

TEST (MemberAndLeader, memberDestroyedDuringItsWaitEndsWithoutWaitingItOut)
{
    // Waits of a minute between searches: a destructor that did not wake it would take that long.
    Membre::Delais minute;
    minute.periode = minute.rechercheMax = 60000;
    auto member = std::make_unique<Membre> ("Orvane", "plugin", "1.0.0", minute);
    member->startThread (juce::Thread::Priority::low);
    ASSERT_TRUE (pumpUntil ([&] { return member->isThreadRunning(); }, 20000));

    const auto start = std::chrono::steady_clock::now();
    member.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (20));
}

TEST (MemberAndLeader, memberDestroyedWhileItsThreadIsHeldUpIsWaitedForNotKilled)
{
    // A loaded machine can hold the member's thread up for longer than any join time-out. Here
    // its report, once the destructor has asked it to stop, takes longer than the framework's
    // 3000 ms stop would have waited before killing it, which takes the host down with it. That
    // time-out is what is under test, so this hold is a duration: no condition can stand for it.
    constexpr auto heldPastTheStop = std::chrono::milliseconds (3000 + 1000);
    RawLeader leader (lirePort());
    ASSERT_TRUE (leader.isListening());
    std::atomic<int> reports { 0 };
    auto member = std::make_unique<Membre> ("Orvane", "plugin", "1.0.0");
    member->lireParametres = [&reports, heldPastTheStop] {
        if (++reports == 2) // the first is "bonjour"'s, the second the first look at a change
        {
            waitUntil ([] { return juce::Thread::currentThreadShouldExit(); });
            std::this_thread::sleep_for (heldPastTheStop);
        }
        return juce::var (juce::Array<juce::var>());
    };
    member->startThread (juce::Thread::Priority::low);
    ASSERT_TRUE (leader.accept (20000));
    ASSERT_TRUE (pumpUntil ([&] { return reports.load() >= 2; }, 20000));

    member.reset();
    EXPECT_EQ (reports.load(), 2) << "the thread ended without reporting again";
}

TEST_F (MemberWithRawLeader, aLeaderThatStopsReadingIsDroppedInsteadOfBlockingTheSender)
{
    connect();
    const auto longName = juce::String::repeatedString ("x", 100000);
    // Each send gives up after 250 ms: a sender that waited on the leader would take 200 times
    // that or hang, one that gives up takes one time-out, however loaded the machine.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200 && processor->membre.estConnecte(); ++i)
    {
        processor->updateTrackProperties ({ longName + juce::String (i), {} });
        pumpFor (0);
    }
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (20)) << "sending 20 MB to a leader that reads nothing";
    EXPECT_TRUE (pumpUntil ([&] { return ! processor->membre.estConnecte(); })) << "the connection was kept";
}
