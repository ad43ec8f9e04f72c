#pragma once

#include <cstdint>
#include <optional>

// Who owns the socket at the other end of a loopback TCP connection. TCP carries no credentials
// (a Unix socket's do not exist for it), so the kernel's own record of that socket is asked for,
// by its exact addresses, through netlink's socket diagnostics (what `ss` reads). One question
// costs a few system calls however many sockets the machine holds: the kernel looks the
// addresses up in its hash tables, as it does for an arriving segment, instead of listing every
// socket as its text tables do.
namespace mirelda::reseau
{
/** The kernel's TCP states this layer tells apart. */
inline constexpr int etatEtablie = 1, etatSynRecue = 3, etatEcoute = 10;

/** What the kernel holds for one TCP socket. */
struct FicheSocket
{
    int etat = 0;                       // the kernel's TCP state
    std::uint32_t uid = 0;              // the user who owns the socket
    int portLocal = 0, portDistant = 0; // the socket's own port and its peer's (0 for a listener)
};

/** The socket that a segment from 127.0.0.1:`portDistant` to 127.0.0.1:`portLocal` would reach:
    the connection with these ends if there is one, else the listener of `portLocal` that takes
    connections to 127.0.0.1 (bound to it or to every address, IPv4 or dual-stack IPv6), as the
    kernel chooses. `portDistant` 0 asks for the listener. Nothing when no socket is there, or
    when the kernel cannot be asked. */
std::optional<FicheSocket> socketBouclage (int portLocal, int portDistant);

/** The user owning the listener that a connection to 127.0.0.1:`port` reaches; nothing when
    none listens there or the kernel does not say. */
std::optional<std::uint32_t> proprietaireEcoute (int port);

/** The user owning the far end of the connected loopback socket `descripteur`, the one its peer
    reads and writes through. A connection just made on one side can be a step ahead of the
    other: a far end still finishing its handshake is waited for, up to `delaiMs`. Nothing when
    it is not known for sure: no such socket, a far end that is not a live connection (one that
    is closing keeps no owner), a connection to itself, or a kernel that does not answer. */
std::optional<std::uint32_t> proprietaireDuPair (int descripteur, int delaiMs = 0);

/** Whether the member's connection `descripteur` leads to a leader of the user this process runs
    as: the listener it reached and the socket at its far end both belong to that user. False
    whenever that is not known for sure. */
bool chefDeCetUtilisateur (int descripteur, int delaiMs);
}
