#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Who owns the sockets of this machine, as the kernel lists them in /proc/net/tcp and tcp6: the
// one sound way on Linux to learn which user is at the other end of a loopback TCP connection
// (the credentials a Unix socket carries do not exist for TCP).
namespace mirelda::reseau
{
/** One line of the kernel's TCP socket table. */
struct SocketTcp
{
    bool localBouclage = false;  // bound to 127.0.0.1, plain or IPv4-mapped
    bool localToutes = false;    // bound to every address (0.0.0.0, ::, or ::ffff:0.0.0.0)
    bool distantBouclage = false;
    int portLocal = 0, portDistant = 0;
    int etat = 0;                // the kernel's TCP state: 0x0A listening, 0x01 established
    std::uint32_t uid = 0;       // the user who owns the socket
};

inline constexpr int etatEcoute = 0x0A;

/** The sockets of one table's text (either format; a line that does not read is left out). */
std::vector<SocketTcp> lireTableTcp (const std::string& texte);

/** The sockets of both of the system's tables; none when they cannot be read. */
std::vector<SocketTcp> socketsTcpDuSysteme();

/** The ports from `base` to `base + nbPorts - 1`, in order, where a socket of user `uid` listens
    and a connection to 127.0.0.1 can reach it. */
std::vector<int> portsEcoutesPar (const std::vector<SocketTcp>& sockets, int base, std::uint32_t uid);

/** The user owning the far end of the loopback connection from local port `portLocal` to
    `portDistant`, or nothing when the table does not hold it. */
std::optional<std::uint32_t> proprietaireDuPair (const std::vector<SocketTcp>& sockets, int portLocal, int portDistant);

/** Whether the far end of the connected loopback socket `descripteur` belongs to the user this
    process runs as. False when that cannot be known. */
bool pairDeCetUtilisateur (int descripteur);
}
