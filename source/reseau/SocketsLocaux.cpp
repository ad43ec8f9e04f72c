#include "reseau/SocketsLocaux.h"

#include "reseau/Port.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirelda::reseau
{
namespace
{
// The loopback interface's index, fixed by the kernel in every network namespace. A segment to
// 127.0.0.1 arrives on it, and the lookup takes it as the arriving interface, so that a leader
// bound to that interface is found as the segment would find it.
constexpr std::uint32_t indexBouclage = 1;

// The reply is the record and a few attributes; whatever is past the record is not read.
constexpr std::size_t tailleReponse = 1024;

// The kernel answers an exact lookup before the request's send returns; this only bounds a wait
// that should never come.
constexpr int attenteReponseMs = 1000;

/** A descriptor closed when it goes out of scope. */
struct Descripteur
{
    explicit Descripteur (int d) : valeur (d) {}
    ~Descripteur()
    {
        if (valeur >= 0)
            ::close (valeur);
    }
    Descripteur (const Descripteur&) = delete;
    Descripteur& operator= (const Descripteur&) = delete;

    const int valeur;
};

sockaddr_in bouclage (int port)
{
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    adresse.sin_port = htons ((std::uint16_t) port);
    return adresse;
}

/** The kernel's record of the TCP socket whose own end is `sienne` and whose peer is `autre`,
    or of the listener that would take a connection from `autre` to `sienne` when no such
    connection exists (`autre` all zero asks for the listener). */
std::optional<FicheSocket> demander (const sockaddr_in& sienne, const sockaddr_in& autre)
{
    struct
    {
        nlmsghdr entete;
        inet_diag_req_v2 demande;
    } requete {};
    constexpr std::uint32_t numero = 1;
    requete.entete.nlmsg_len = sizeof (requete);
    requete.entete.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    requete.entete.nlmsg_flags = NLM_F_REQUEST; // one socket by its addresses, not a dump of them all
    requete.entete.nlmsg_seq = numero;
    auto& d = requete.demande;
    d.sdiag_family = AF_INET; // also finds IPv6 sockets speaking IPv4 through mapped addresses
    d.sdiag_protocol = IPPROTO_TCP;
    d.id.idiag_sport = sienne.sin_port;
    d.id.idiag_src[0] = sienne.sin_addr.s_addr;
    d.id.idiag_dport = autre.sin_port;
    d.id.idiag_dst[0] = autre.sin_addr.s_addr;
    d.id.idiag_if = indexBouclage;
    d.id.idiag_cookie[0] = d.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    const Descripteur lien (::socket (AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (lien.valeur < 0)
        return std::nullopt;

    sockaddr_nl noyau {};
    noyau.nl_family = AF_NETLINK;
    if (::sendto (lien.valeur, &requete, sizeof (requete), 0, reinterpret_cast<const sockaddr*> (&noyau), sizeof (noyau))
        != (ssize_t) sizeof (requete))
        return std::nullopt;

    pollfd attente { lien.valeur, POLLIN, 0 };
    if (::poll (&attente, 1, attenteReponseMs) != 1)
        return std::nullopt;

    alignas (nlmsghdr) std::uint8_t reponse[tailleReponse];
    sockaddr_nl source {};
    socklen_t tailleSource = sizeof (source);
    const auto lus = ::recvfrom (lien.valeur, reponse, sizeof (reponse), MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&source),
                                 &tailleSource);
    // Only the kernel speaks from port 0; an error, or "no such socket", comes as NLMSG_ERROR.
    const auto* message = reinterpret_cast<const nlmsghdr*> (reponse);
    if (lus < (ssize_t) NLMSG_LENGTH (sizeof (inet_diag_msg)) || tailleSource != sizeof (source) || source.nl_pid != 0
        || ! NLMSG_OK (message, (std::uint32_t) lus) || message->nlmsg_type != SOCK_DIAG_BY_FAMILY
        || message->nlmsg_seq != numero || message->nlmsg_len < NLMSG_LENGTH (sizeof (inet_diag_msg)))
        return std::nullopt;

    inet_diag_msg fiche;
    std::memcpy (&fiche, NLMSG_DATA (message), sizeof (fiche));
    if (fiche.idiag_family != AF_INET && fiche.idiag_family != AF_INET6)
        return std::nullopt;
    return FicheSocket { fiche.idiag_state, fiche.idiag_uid, ntohs (fiche.id.idiag_sport), ntohs (fiche.id.idiag_dport) };
}

/** `adresse` as an IPv4 address: as it is, or out of its IPv4-mapped IPv6 form. */
bool enIpv4 (const sockaddr_storage& adresse, sockaddr_in& ipv4)
{
    if (adresse.ss_family == AF_INET)
    {
        std::memcpy (&ipv4, &adresse, sizeof (ipv4));
        return true;
    }

    if (adresse.ss_family != AF_INET6)
        return false;
    sockaddr_in6 ipv6;
    std::memcpy (&ipv6, &adresse, sizeof (ipv6));
    if (! IN6_IS_ADDR_V4MAPPED (&ipv6.sin6_addr))
        return false;
    ipv4 = {};
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = ipv6.sin6_port;
    std::memcpy (&ipv4.sin_addr, ipv6.sin6_addr.s6_addr + 12, 4);
    return true;
}

/** The two ends of the connected socket `descripteur`, which speaks IPv4. */
bool extremites (int descripteur, sockaddr_in& locale, sockaddr_in& distante)
{
    sockaddr_storage l {}, d {};
    socklen_t tailleLocale = sizeof (l), tailleDistante = sizeof (d);
    return ::getsockname (descripteur, reinterpret_cast<sockaddr*> (&l), &tailleLocale) == 0
           && ::getpeername (descripteur, reinterpret_cast<sockaddr*> (&d), &tailleDistante) == 0
           && enIpv4 (l, locale) && enIpv4 (d, distante);
}

bool deCetUtilisateur (const std::optional<std::uint32_t>& uid) { return uid.has_value() && *uid == (std::uint32_t)::geteuid(); }
}

std::optional<FicheSocket> socketBouclage (int portLocal, int portDistant)
{
    if (! portValide (portLocal) || (portDistant != 0 && ! portValide (portDistant)))
        return std::nullopt;
    return demander (bouclage (portLocal), portDistant == 0 ? sockaddr_in {} : bouclage (portDistant));
}

std::optional<std::uint32_t> proprietaireEcoute (int port)
{
    const auto fiche = socketBouclage (port, 0);
    if (! fiche || fiche->etat != etatEcoute || fiche->portLocal != port)
        return std::nullopt;
    return fiche->uid;
}

std::optional<std::uint32_t> proprietaireDuPair (int descripteur, int delaiMs)
{
    sockaddr_in locale {}, distante {};
    if (! extremites (descripteur, locale, distante))
        return std::nullopt;

    // A connection to a free port of the ephemeral range can meet itself (simultaneous open): its
    // far end is then this very socket, of this user whoever listens elsewhere.
    if (locale.sin_port == distante.sin_port && locale.sin_addr.s_addr == distante.sin_addr.s_addr)
        return std::nullopt;

    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds (delaiMs);
    for (;;)
    {
        // The far end's own record: its end is our peer's address, its peer ours.
        const auto fiche = demander (distante, locale);
        if (! fiche)
            return std::nullopt;

        // Only a live connection has an owner the kernel vouches for. A far end that is closing
        // may be kept as a husk that belongs to nobody and reads as root's; one whose handshake
        // has not reached it yet is a request, read as root's too, or is not there and the
        // listener answers in its place: that one comes in a moment.
        const bool pareille = fiche->portLocal == ntohs (distante.sin_port) && fiche->portDistant == ntohs (locale.sin_port);
        if (fiche->etat == etatEtablie && pareille)
            return fiche->uid;

        const bool enRoute = fiche->etat == etatSynRecue || fiche->etat == etatEcoute;
        if (! enRoute || std::chrono::steady_clock::now() >= limite)
            return std::nullopt;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool chefDeCetUtilisateur (int descripteur, int delaiMs)
{
    sockaddr_in locale {}, distante {};
    if (! extremites (descripteur, locale, distante))
        return false;

    // Both the listener that takes connections there and the socket the connection reached at
    // the far end: either one of another account's is enough for the leader to be no leader.
    const auto ecoute = demander (distante, sockaddr_in {});
    return ecoute && ecoute->etat == etatEcoute && ecoute->portLocal == ntohs (distante.sin_port) && deCetUtilisateur (ecoute->uid)
           && deCetUtilisateur (proprietaireDuPair (descripteur, delaiMs));
}
}
