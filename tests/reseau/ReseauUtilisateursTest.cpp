// On a machine shared by several accounts (a studio's workstation, a render farm), an instance
// takes requests only from a leader of its own user, and a leader lists only its own user's
// instances: the kernel says who owns the socket at the other end of each connection.
#include "helpers/AutreCompte.h"
#include "helpers/MembreFixture.h"
#include "reseau/Chef.h"
#include "reseau/SocketsLocaux.h"

#include <arpa/inet.h>
#include <cstring>
#include <optional>

namespace
{
// Checks whose sockets sit at the two ends of loopback connections, first through the lookup
// functions alone, then with a real member and a real leader. The socket helpers build on one
// another, from address to bound socket to listener, and report failure as a Socket whose fd is
// -1, so tests assert on fd before using it. The other account is played by AutreCompte, which
// reports its progress in single letters that the tests read in order. Tests that need it are
// skipped where it cannot be made. Ports are counted up from lirePort().
const auto moi = (std::uint32_t)::geteuid();
const std::optional<std::uint32_t> autre = AutreCompte::uid;

/** A plain socket, closed at the end of its scope. */
struct Socket
{
    explicit Socket (int d = -1) : fd (d) {}
    // The source is left at -1, so only one destructor closes the descriptor. A second close could
    // hit an unrelated socket that had been given the same number since.
    Socket (Socket&& s) noexcept : fd (std::exchange (s.fd, -1)) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Socket (const Socket&) = delete;
    Socket& operator= (const Socket&) = delete;

    int fd;
};

/** The address `texte` ("127.0.0.1", "::", "::ffff:127.0.0.1"...) at `port`. */
sockaddr_storage adresse (const char* texte, int port, socklen_t& taille)
{
    // Zeroed first, because the IPv6 form has flow and scope fields that are not set below. The
    // storage type is large enough for either family.
    sockaddr_storage a {};
    if (std::strchr (texte, ':') != nullptr)
    {
        auto& a6 = reinterpret_cast<sockaddr_in6&> (a);
        a6.sin6_family = AF_INET6;
        a6.sin6_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET6, texte, &a6.sin6_addr);
        // The size of the family's own structure, not of the storage, is what bind and connect are
        // given.
        taille = sizeof (a6);
    }
    else
    {
        auto& a4 = reinterpret_cast<sockaddr_in&> (a);
        a4.sin_family = AF_INET;
        a4.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, texte, &a4.sin_addr);
        taille = sizeof (a4);
    }
    return a;
}

/** A socket bound to `texte` at `port`, sharing the port with the holder the tests keep on it;
    an IPv6 one takes IPv4 too unless the address says otherwise. */
Socket lier (const char* texte, int port)
{
    socklen_t taille = 0;
    const auto a = adresse (texte, port, taille);
    Socket s (::socket (a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Both options must be set before bind to have an effect on it. IPV6_V6ONLY is cleared
    // explicitly because its default is a system setting.
    const int oui = 1, non = 0;
    ::setsockopt (s.fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof (oui));
    if (a.ss_family == AF_INET6)
        ::setsockopt (s.fd, IPPROTO_IPV6, IPV6_V6ONLY, &non, sizeof (non));
    // Also catches a failed socket call, since bind on -1 fails too. The early return lets the
    // destructor close whatever was opened.
    if (::bind (s.fd, reinterpret_cast<const sockaddr*> (&a), taille) != 0)
        return Socket();
    return s;
}

Socket ecouter (const char* texte, int port)
{
    auto s = lier (texte, port);
    // A socket that could not be bound is passed on as it is, with its -1. Bound but not listening
    // is a state of its own, which proprietaireEcoute must not report, hence the split from lier.
    if (s.fd >= 0 && ::listen (s.fd, 8) != 0)
        return Socket();
    return s;
}

/** A connection from a new socket to `texte` at `port`: "::ffff:127.0.0.1" makes an IPv6
    socket that speaks IPv4. */
Socket connecter (const char* texte, int port)
{
    socklen_t taille = 0;
    const auto a = adresse (texte, port, taille);
    Socket s (::socket (a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The kernel completes a loopback connection from the listener's queue before anyone accepts
    // it, so a test can connect and then accept on the same thread.
    if (::connect (s.fd, reinterpret_cast<const sockaddr*> (&a), taille) != 0)
        return Socket();
    return s;
}

// Blocks until a connection is waiting, so callers first make sure that one was made.
Socket accepter (const Socket& ecoute) { return Socket (::accept4 (ecoute.fd, nullptr, nullptr, SOCK_CLOEXEC)); }

/** A "bonjour" as an instance on the track `piste` sends it, framed. */
juce::MemoryBlock trameBonjour (const juce::String& piste)
{
    // A real Membre writes the message, so the frame stays the one that instances send if its
    // fields change.
    Membre faux ("Orvane", "plugin", "1.0.0");
    faux.changerPiste (piste);
    return encoderTrame (versOctets (faux.messageBonjour()));
}
}

TEST (SocketOwners, bothEndsOfALoopbackConnectionAreThisUsersWhateverTheListenerIsBoundTo)
{
    const struct
    {
        const char* name;
        const char* listener;
        const char* member;
    } cases[] = {
        { "a listener on 127.0.0.1", "127.0.0.1", "127.0.0.1" },
        { "a listener on every IPv4 address", "0.0.0.0", "127.0.0.1" },
        { "a dual-stack IPv6 listener", "::", "127.0.0.1" },
        { "a member speaking IPv4 from an IPv6 socket", "127.0.0.1", "::ffff:127.0.0.1" },
    };
    // Each case moves to the next port, so what the kernel still holds of one case's closed
    // connections is not on the port of the next.
    int port = lirePort();
    for (const auto& c : cases)
    {
        const auto ecoute = ecouter (c.listener, port);
        ASSERT_GE (ecoute.fd, 0) << c.name;
        EXPECT_EQ (proprietaireEcoute (port), moi) << c.name;

        const auto membre = connecter (c.member, port);
        ASSERT_GE (membre.fd, 0) << c.name;
        const auto chef = accepter (ecoute);
        ASSERT_GE (chef.fd, 0) << c.name;

        // The same connection is looked up from both ends, since the member checks its leader and
        // the leader checks its members.
        EXPECT_EQ (proprietaireDuPair (membre.fd, 1000), moi) << c.name << ": the member's far end, the leader's socket";
        EXPECT_EQ (proprietaireDuPair (chef.fd), moi) << c.name << ": the leader's far end, the member's socket";
        EXPECT_TRUE (chefDeCetUtilisateur (membre.fd, 1000)) << c.name;
        ++port;
    }
}

TEST (SocketOwners, nothingIsSaidOfAFarEndThatIsNotALiveConnectionOfAnotherSocket)
{
    const int port = lirePort();
    EXPECT_EQ (proprietaireEcoute (port), std::nullopt) << "a port held by a socket that does not listen";
    {
        const auto ecoute = ecouter ("::1", port);
        ASSERT_GE (ecoute.fd, 0);
        EXPECT_EQ (proprietaireEcoute (port), std::nullopt) << "a listener on ::1 cannot be reached at 127.0.0.1";
    }
    {
        // Connected to itself: its far end is this very socket, this user's, whoever listens.
        const auto seul = lier ("127.0.0.1", port + 1);
        ASSERT_GE (seul.fd, 0);
        socklen_t taille = 0;
        const auto cible = adresse ("127.0.0.1", port + 1, taille);
        ASSERT_EQ (::connect (seul.fd, reinterpret_cast<const sockaddr*> (&cible), taille), 0) << std::strerror (errno);
        const auto soi = socketBouclage (port + 1, port + 1);
        // Proves that the kernel does show an established connection of this user. Without it, the
        // empty answer below could simply mean that nothing was found.
        ASSERT_TRUE (soi.has_value() && soi->uid == moi && soi->etat == etatEtablie) << "not the connection this case is about";
        EXPECT_EQ (proprietaireDuPair (seul.fd, 1000), std::nullopt) << "a connection to itself";
        EXPECT_FALSE (chefDeCetUtilisateur (seul.fd, 1000));
    }
    {
        // The leader has hung up: what is left of its end in the kernel belongs to nobody.
        const auto ecoute = ecouter ("127.0.0.1", port + 2);
        auto membre = connecter ("127.0.0.1", port + 2);
        ASSERT_GE (membre.fd, 0);
        {
            // Accepted and closed at once by the end of this scope, while the member's socket
            // stays open.
            const auto chef = accepter (ecoute);
        }
        char octet = 0;
        // A result of 0 is the end of the stream, so the leader's close has reached this side
        // before the owner is asked for.
        ASSERT_EQ (::recv (membre.fd, &octet, 1, 0), 0) << "the leader's end did not close";
        EXPECT_EQ (proprietaireDuPair (membre.fd, 1000), std::nullopt) << "a far end that is closing";
    }
}

TEST (SocketOwners, anotherAccountsSocketsAreTheirsFromEitherSide)
{
    if (! AutreCompte::possible())
        GTEST_SKIP() << "sockets of another account need root to make";

    const int port = lirePort();
    // Declared before the AutreCompte objects, whose functions hold it by reference, so that it
    // outlives them.
    const auto rien = trameBonjour ({});
    AutreCompte leader ([port, &rien] (int r, int o) { return autre_compte::leader (port, rien.getData(), rien.getSize(), r, o); });
    // Waits for the other account's listener to be ready: looking up or connecting earlier could
    // find nothing on the port.
    ASSERT_EQ (leader.lire(), 'r') << "the other account's leader did not start";
    EXPECT_EQ (proprietaireEcoute (port), autre);
    {
        const auto membre = connecter ("127.0.0.1", port);
        ASSERT_GE (membre.fd, 0);
        EXPECT_EQ (proprietaireDuPair (membre.fd, 1000), autre);
        EXPECT_FALSE (chefDeCetUtilisateur (membre.fd, 1000));
    }

    // The roles are swapped on the next port, away from the other account's leader that still
    // holds the first one.
    const auto ecoute = ecouter ("127.0.0.1", port + 1);
    ASSERT_GE (ecoute.fd, 0);
    AutreCompte membre ([port, &rien] (int r, int o) { return autre_compte::membre (port + 1, rien.getData(), rien.getSize(), 1, r, o); });
    // Read before accepting, because accept would block for good if the other account had failed
    // to connect.
    ASSERT_EQ (membre.lire(), 'c') << "the other account's member did not connect";
    const auto chef = accepter (ecoute);
    EXPECT_EQ (proprietaireDuPair (chef.fd), autre);
}

TEST (MemberAndOtherAccounts, anotherAccountsLeaderIsPassedByAndOneOfItsOwnFoundBehindIt)
{
    if (! AutreCompte::possible())
        GTEST_SKIP() << "running a leader as another account needs root";

    // It sends every member that reaches it a request to switch delta on.
    const auto requete = encoderTrame (versOctets (messageReglerBrut (ids::delta, 1.0)));
    AutreCompte autreChef ([&requete] (int r, int o) { return autre_compte::leader (lirePort(), requete.getData(), requete.getSize(), r, o); });
    ASSERT_EQ (autreChef.lire(), 'r') << "the other account's leader did not start";
    // The other account's leader holds the base port and this one the port after it. Both listen
    // before the processor exists, so its search has to get past the first to reach the second.
    RawLeader own (lirePort() + 1);
    ASSERT_TRUE (own.isListening());

    OrvaneProcessor processor;
    ASSERT_TRUE (own.accept()) << "the member never reached its own account's leader";
    EXPECT_EQ (typeDe (own.receive()), "bonjour");

    ASSERT_TRUE (autreChef.dire ('x'));
    // The end of its output with no further letter: a member that had connected would have been
    // reported by one.
    EXPECT_EQ (autreChef.lire(), 0) << "the member connected to another account's leader";
    // The request carries 1.0, so a value still at 0 shows that it was never applied.
    EXPECT_EQ (raw (processor, ids::delta), 0.0f) << "another account switched delta on";
}

TEST (LeaderAndOtherAccounts, anotherAccountsMemberIsRefusedEachTimeAndTheUsersOwnIsListed)
{
    if (! AutreCompte::possible())
        GTEST_SKIP() << "running a member as another account needs root";

    Chef leader;
    std::vector<std::optional<std::uint32_t>> refus;
    // Set before the leader starts listening, so that no refusal goes uncounted.
    leader.surRefus = [&refus] (std::optional<std::uint32_t> uid) { refus.push_back (uid); };
    ASSERT_TRUE (leader.beginWaitingForSocket (lirePort(), hoteLocal));
    // A legitimate member alongside the intruder: refusing everyone would not pass this test.
    OrvaneProcessor own;

    constexpr int fois = 3;
    const auto intrusion = trameBonjour ("Lead Vocal");
    AutreCompte intrus ([&intrusion] (int r, int o) { return autre_compte::membre (lirePort(), intrusion.getData(), intrusion.getSize(), fois, r, o); });
    for (int i = 0; i < fois; ++i)
    {
        ASSERT_EQ (intrus.lire(), 'c') << "connection " << i + 1;
        // Each connection gives two letters, 'c' once connected and 'h' once the leader has hung
        // up, so three connections make six reads in strict order.
        ASSERT_EQ (intrus.lire(), 'h') << "connection " << i + 1 << ": the leader kept another account's member";
    }

    // The letters tell only what the intruder saw. The leader's own counts may follow later, so
    // messages are pumped until both are there.
    ASSERT_TRUE (pumpUntil ([&] { return refus.size() == fois && leader.lireMembres().size() == 1; }))
        << refus.size() << " refusals, " << leader.lireMembres().size() << " members";
    // One entry per attempt, each naming the other account: a refusal with an unknown owner would
    // be an empty optional and fail here.
    EXPECT_EQ (refus, std::vector<std::optional<std::uint32_t>> (fois, autre));
    for (const auto& [client, fiche] : leader.lireMembres())
    {
        // The list is known to hold one member at this point, so the loop cannot pass by being
        // empty.
        EXPECT_EQ (fiche.id, own.membre.id);
        EXPECT_NE (fiche.piste, "Lead Vocal");
    }
}
