#pragma once

// Processes of another account, for the tests of who may talk to whom: an instance deals only
// with a leader of its own user, and a leader only with its own user's instances.
#include "helpers/Reseau.h"

#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

/** A child process that runs as `nobody`; only root can start one (`possible`). The child runs
    `corps (reponses, ordres)` and exits with what it returns: it writes bytes to `reponses`,
    which the test reads with `lire`, and reads from `ordres` those the test sends with `dire`.
    This process has threads, so the child makes only async-signal-safe calls: plain system calls
    on memory made before the fork. */
class AutreCompte
{
public:
    static constexpr uid_t uid = 65534;

    static bool possible() { return ::geteuid() == 0; }

    template <typename Corps>
    explicit AutreCompte (Corps corps)
    {
        if (::pipe2 (reponses, O_CLOEXEC) != 0 || ::pipe2 (ordres, O_CLOEXEC) != 0)
            return;

        pid = ::fork();
        if (pid == 0)
        {
            if (::setgroups (0, nullptr) != 0 || ::setgid (uid) != 0 || ::setuid (uid) != 0)
                ::_exit (100);
            ::_exit (corps (reponses[1], ordres[0]));
        }

        // The child's ends: once it is gone, reading its answers sees the end at once.
        ::close (std::exchange (reponses[1], -1));
        ::close (std::exchange (ordres[0], -1));
    }

    ~AutreCompte()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        for (const int d : { reponses[0], reponses[1], ordres[0], ordres[1] })
            if (d >= 0)
                ::close (d);
    }

    AutreCompte (const AutreCompte&) = delete;
    AutreCompte& operator= (const AutreCompte&) = delete;

    bool demarre() const { return pid > 0; }

    /** The child's next byte, the message loop running meanwhile; -1 when it has ended, or said
        nothing within `ms` (a time only a fault takes). */
    int lire (int ms = 20000)
    {
        int octet = -1;
        pumpUntil ([&] {
            pollfd attente { reponses[0], POLLIN, 0 };
            if (::poll (&attente, 1, 0) != 1)
                return false;
            unsigned char c = 0;
            if (::read (reponses[0], &c, 1) == 1)
                octet = c;
            return true;
        },
                   ms);
        return octet;
    }

    bool dire (char ordre) { return ::write (ordres[1], &ordre, 1) == 1; }

private:
    pid_t pid = -1;
    int reponses[2] = { -1, -1 }, ordres[2] = { -1, -1 };
};

namespace autre_compte
{
inline sockaddr_in bouclage (int port)
{
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons ((uint16_t) port);
    adresse.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    return adresse;
}

inline bool ordreRecu (int ordres, int ms)
{
    pollfd attente { ordres, POLLIN, 0 };
    return ::poll (&attente, 1, ms) == 1;
}

/** A child's body: a leader of plain sockets on `port` that answers 'r' once it listens, sends
    `trame` to every member that reaches it and keeps them, and on any order answers how many
    came. */
inline int leader (int port, const void* trame, size_t taille, int reponses, int ordres)
{
    const int ecoute = ::socket (AF_INET, SOCK_STREAM, 0);
    const int oui = 1;
    ::setsockopt (ecoute, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof (oui));
    const auto adresse = bouclage (port);
    if (::bind (ecoute, reinterpret_cast<const sockaddr*> (&adresse), sizeof (adresse)) != 0 || ::listen (ecoute, 8) != 0)
        return 1;
    [[maybe_unused]] auto e = ::write (reponses, "r", 1);

    char venus = 0;
    for (;;)
    {
        pollfd attentes[2] = { { ecoute, POLLIN, 0 }, { ordres, POLLIN, 0 } };
        ::poll (attentes, 2, -1);
        if (attentes[1].revents != 0)
            break;
        if (const int membre = ::accept (ecoute, nullptr, nullptr); membre >= 0)
        {
            ++venus;
            [[maybe_unused]] auto s = ::send (membre, trame, taille, MSG_NOSIGNAL); // kept open
        }
    }
    e = ::write (reponses, &venus, 1);
    return 0;
}

/** A child's body: a member of plain sockets that, `fois` times, connects to the first of the
    six ports from `base` where anything listens (trying again every 10 ms), sends `trame`,
    answers 'c', waits until the leader hangs up and answers 'h'. It ends on any order. */
inline int membre (int base, const void* trame, size_t taille, int fois, int reponses, int ordres)
{
    for (int i = 0; i < fois; ++i)
    {
        int s = -1;
        while (s < 0)
        {
            for (int p = base; p < base + mirelda::reseau::nbPorts && s < 0; ++p)
            {
                s = ::socket (AF_INET, SOCK_STREAM, 0);
                const auto adresse = bouclage (p);
                if (::connect (s, reinterpret_cast<const sockaddr*> (&adresse), sizeof (adresse)) != 0)
                {
                    ::close (s);
                    s = -1;
                }
            }
            if (s < 0 && ordreRecu (ordres, 10))
                return 0;
        }

        [[maybe_unused]] auto e = ::send (s, trame, taille, MSG_NOSIGNAL);
        e = ::write (reponses, "c", 1);
        for (;;)
        {
            pollfd attentes[2] = { { s, POLLIN, 0 }, { ordres, POLLIN, 0 } };
            ::poll (attentes, 2, -1);
            if (attentes[1].revents != 0)
                return 0;
            char tampon[4096];
            if (::recv (s, tampon, sizeof (tampon), 0) <= 0)
                break;
        }
        ::close (s);
        e = ::write (reponses, "h", 1);
    }
    return 0;
}
}
