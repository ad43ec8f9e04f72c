#include "reseau/SocketsLocaux.h"

#include "reseau/Port.h"

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirelda::reseau
{
namespace
{
using Adresse = std::array<std::uint8_t, 16>;

/** Reads `n` hexadecimal digits; false on anything else. */
bool lireHexa (const std::string& texte, std::size_t debut, std::size_t n, std::uint32_t& valeur)
{
    if (n > 8 || debut + n > texte.size())
        return false;
    valeur = 0;
    for (std::size_t i = debut; i < debut + n; ++i)
    {
        const char c = texte[i];
        const int chiffre = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (chiffre < 0)
            return false;
        valeur = valeur << 4 | (std::uint32_t) chiffre;
    }
    return true;
}

/** "ADDRESS:PORT" as the kernel prints it: the address as 32-bit words in the machine's byte
    order (one word for IPv4, four for IPv6), the port as a number. The address comes back as
    an IPv6 address, IPv4 ones in their mapped form, so that both tables read alike. */
bool lireExtremite (const std::string& texte, Adresse& adresse, int& port)
{
    const auto deuxPoints = texte.find (':');
    if (deuxPoints != 8 && deuxPoints != 32)
        return false;

    std::uint8_t octets[16] {};
    for (std::size_t mot = 0; mot < deuxPoints / 8; ++mot)
    {
        std::uint32_t valeur = 0;
        if (! lireHexa (texte, mot * 8, 8, valeur))
            return false;
        std::memcpy (octets + 4 * mot, &valeur, 4);
    }

    adresse = {};
    if (deuxPoints == 8)
    {
        adresse[10] = adresse[11] = 0xFF;
        std::memcpy (adresse.data() + 12, octets, 4);
    }
    else
        std::memcpy (adresse.data(), octets, 16);

    std::uint32_t p = 0;
    if (texte.size() - deuxPoints - 1 != 4 || ! lireHexa (texte, deuxPoints + 1, 4, p))
        return false;
    port = (int) p;
    return true;
}

bool ipv4Mappee (const Adresse& a, std::uint8_t o0, std::uint8_t o1, std::uint8_t o2, std::uint8_t o3)
{
    static constexpr std::uint8_t prefixe[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF };
    return std::memcmp (a.data(), prefixe, 12) == 0 && a[12] == o0 && a[13] == o1 && a[14] == o2 && a[15] == o3;
}

bool bouclage (const Adresse& a) { return ipv4Mappee (a, 127, 0, 0, 1); }
bool toutes (const Adresse& a) { return a == Adresse {} || ipv4Mappee (a, 0, 0, 0, 0); }

std::string lireFichier (const char* chemin)
{
    // The kernel gives these files no size: read until the end, not up to a length.
    std::ifstream fichier (chemin);
    std::ostringstream texte;
    texte << fichier.rdbuf();
    return texte.str();
}

int portDe (const sockaddr_storage& adresse)
{
    if (adresse.ss_family == AF_INET)
        return ntohs (reinterpret_cast<const sockaddr_in&> (adresse).sin_port);
    if (adresse.ss_family == AF_INET6)
        return ntohs (reinterpret_cast<const sockaddr_in6&> (adresse).sin6_port);
    return 0;
}
}

std::vector<SocketTcp> lireTableTcp (const std::string& texte)
{
    std::vector<SocketTcp> sockets;
    std::istringstream lignes (texte);
    std::string ligne;
    while (std::getline (lignes, ligne))
    {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        std::istringstream champs (ligne);
        std::string numero, local, distant, etat, files, minuterie, renvois, uid;
        if (! (champs >> numero >> local >> distant >> etat >> files >> minuterie >> renvois >> uid))
            continue;

        SocketTcp s;
        Adresse adresseLocale {}, adresseDistante {};
        std::uint32_t e = 0;
        if (! lireExtremite (local, adresseLocale, s.portLocal) || ! lireExtremite (distant, adresseDistante, s.portDistant)
            || etat.size() != 2 || ! lireHexa (etat, 0, 2, e) || uid.empty() || uid.size() > 10
            || uid.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        const auto u = std::stoull (uid);
        if (u > UINT32_MAX)
            continue;
        s.uid = (std::uint32_t) u;
        s.etat = (int) e;
        s.localBouclage = bouclage (adresseLocale);
        s.localToutes = toutes (adresseLocale);
        s.distantBouclage = bouclage (adresseDistante);
        sockets.push_back (s);
    }
    return sockets;
}

std::vector<SocketTcp> socketsTcpDuSysteme()
{
    auto sockets = lireTableTcp (lireFichier ("/proc/net/tcp"));
    const auto v6 = lireTableTcp (lireFichier ("/proc/net/tcp6"));
    sockets.insert (sockets.end(), v6.begin(), v6.end());
    return sockets;
}

std::vector<int> portsEcoutesPar (const std::vector<SocketTcp>& sockets, int base, std::uint32_t uid)
{
    std::vector<int> ports;
    for (int p = base; p < base + nbPorts; ++p)
        for (const auto& s : sockets)
            if (s.portLocal == p && s.etat == etatEcoute && s.uid == uid && (s.localBouclage || s.localToutes))
            {
                ports.push_back (p);
                break;
            }
    return ports;
}

std::optional<std::uint32_t> proprietaireDuPair (const std::vector<SocketTcp>& sockets, int portLocal, int portDistant)
{
    // The far end's own line: its local side is our peer's port, its remote side our port.
    for (const auto& s : sockets)
        if (s.portLocal == portDistant && s.portDistant == portLocal && s.localBouclage && s.distantBouclage
            && s.etat != etatEcoute)
            return s.uid;
    return std::nullopt;
}

bool pairDeCetUtilisateur (int descripteur)
{
    sockaddr_storage local {}, distant {};
    socklen_t tailleLocale = sizeof (local), tailleDistante = sizeof (distant);
    if (::getsockname (descripteur, reinterpret_cast<sockaddr*> (&local), &tailleLocale) != 0
        || ::getpeername (descripteur, reinterpret_cast<sockaddr*> (&distant), &tailleDistante) != 0)
        return false;

    // A connection to a free port of the ephemeral range can meet itself (simultaneous open):
    // then the only line that matches is our own.
    const int portLocal = portDe (local), portDistant = portDe (distant);
    if (portLocal == portDistant)
        return false;

    const auto proprietaire = proprietaireDuPair (socketsTcpDuSysteme(), portLocal, portDistant);
    return proprietaire.has_value() && *proprietaire == (std::uint32_t) ::geteuid();
}
}
