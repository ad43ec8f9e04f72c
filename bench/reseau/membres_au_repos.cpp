// What idle instances cost: N network members in one process with no leader on their ports, as
// in a host with N inserts and no orvane-chef running. The figure is the process's CPU time over
// a fixed span, as a share of one core, with the lateness of a thread that asks to wake every
// 10 ms beside it (what the members' bursts do to the rest of the host). With --connexions C, C
// loopback connections are held open meanwhile: any user can fill the machine's socket table so.
//
//   orvane_bench_membres [--membres N] [--secondes S] [--connexions C]
#include "helpers/Reseau.h"
#include "reseau/Membre.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace
{
struct Options
{
    int membres = 100;
    double secondes = 20.0;
    int connexions = 0;
};

bool lireOptions (int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string nom = argv[i];
        const char* valeur = argv[i + 1];
        if (nom == "--membres")
            o.membres = std::atoi (valeur);
        else if (nom == "--secondes")
            o.secondes = std::strtod (valeur, nullptr);
        else if (nom == "--connexions")
            o.connexions = std::atoi (valeur);
        else
            return false;
    }
    return argc % 2 == 1 && o.membres >= 0 && o.secondes > 0.0 && o.connexions >= 0;
}

double tempsProcesseurS()
{
    rusage r {};
    ::getrusage (RUSAGE_SELF, &r);
    return (double) (r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (double) (r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1.0e-6;
}

/** Loopback connections held open, both ends in child processes: a process may hold only so
    many descriptors, and two a connection soon reach that. Closed with a reset when the children
    are told to end, so that none is left waiting in the kernel's tables afterwards. */
class Connexions
{
public:
    explicit Connexions (int nombre)
    {
        constexpr int parProcessus = 5000;
        for (int debut = 0; debut < nombre; debut += parProcessus)
        {
            // Both ways: the child says when it is ready, and sees the end when the parent closes.
            int tube[2];
            if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, tube) != 0)
                return;
            const pid_t pid = ::fork();
            if (pid == 0)
            {
                // The parent's ends of the earlier children's pairs too: else they never see it close.
                for (const auto& e : enfants)
                    ::close (e.tube);
                ::close (tube[0]);
                ::_exit (tenir (std::min (parProcessus, nombre - debut), tube[1]));
            }
            ::close (tube[1]);
            enfants.push_back ({ pid, tube[0] });

            char pret = 0;
            if (pid < 0 || ::read (tube[0], &pret, 1) != 1 || pret != 'r')
                return;
            ouvertes += std::min (parProcessus, nombre - debut);
        }
    }

    ~Connexions()
    {
        for (const auto& e : enfants)
        {
            ::close (e.tube);
            if (e.pid > 0)
                ::waitpid (e.pid, nullptr, 0);
        }
    }

    Connexions (const Connexions&) = delete;
    Connexions& operator= (const Connexions&) = delete;

    int ouvertes = 0;

private:
    /** A child's work: opens `nombre` connections, says 'r' on `tube`, and holds them until the
        parent closes its end. */
    static int tenir (int nombre, int tube)
    {
        const int ecoute = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse {};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t taille = sizeof (adresse);
        if (ecoute < 0 || ::bind (ecoute, reinterpret_cast<sockaddr*> (&adresse), sizeof (adresse)) != 0 || ::listen (ecoute, 128) != 0
            || ::getsockname (ecoute, reinterpret_cast<sockaddr*> (&adresse), &taille) != 0)
            return 1;

        std::vector<int> bouts;
        for (int i = 0; i < nombre; ++i)
        {
            const int client = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client < 0 || ::connect (client, reinterpret_cast<sockaddr*> (&adresse), sizeof (adresse)) != 0)
                return 1;
            const int accepte = ::accept4 (ecoute, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepte < 0)
                return 1;
            bouts.push_back (client);
            bouts.push_back (accepte);
        }
        if (::write (tube, "r", 1) != 1)
            return 1;

        char rien = 0;
        while (::read (tube, &rien, 1) > 0) {}

        const linger sansAttente { 1, 0 };
        for (const int d : bouts)
        {
            ::setsockopt (d, SOL_SOCKET, SO_LINGER, &sansAttente, sizeof (sansAttente));
            ::close (d);
        }
        return 0;
    }

    struct Enfant
    {
        pid_t pid;
        int tube;
    };
    std::vector<Enfant> enfants;
};

/** A thread that asks to wake every 10 ms, and how late each wake-up came. */
class Horloge10ms
{
public:
    Horloge10ms() : fil ([this] { tourner(); }) {}
    ~Horloge10ms() { arreter(); }

    void commencer() { mesure = true; }

    /** The lateness at quantile `q`, in milliseconds (call once the thread is stopped). */
    double retardMs (double q)
    {
        if (retards.empty())
            return 0.0;
        std::sort (retards.begin(), retards.end());
        return retards[(size_t) (q * (double) (retards.size() - 1))];
    }

    void arreter()
    {
        arret = true;
        if (fil.joinable())
            fil.join();
    }

private:
    void tourner()
    {
        retards.reserve (1 << 16);
        timespec prochain {};
        ::clock_gettime (CLOCK_MONOTONIC, &prochain);
        while (! arret)
        {
            prochain.tv_nsec += 10'000'000;
            if (prochain.tv_nsec >= 1'000'000'000)
            {
                prochain.tv_nsec -= 1'000'000'000;
                ++prochain.tv_sec;
            }
            ::clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &prochain, nullptr);
            timespec maintenant {};
            ::clock_gettime (CLOCK_MONOTONIC, &maintenant);
            if (mesure)
                retards.push_back ((double) (maintenant.tv_sec - prochain.tv_sec) * 1.0e3
                                   + (double) (maintenant.tv_nsec - prochain.tv_nsec) * 1.0e-6);
        }
    }

    std::atomic<bool> arret { false }, mesure { false };
    std::vector<double> retards;
    std::thread fil;
};
}

int main (int argc, char** argv)
{
    Options o;
    if (! lireOptions (argc, argv, o))
    {
        std::fprintf (stderr, "usage: %s [--membres N] [--secondes S] [--connexions C]\n", argv[0]);
        return 2;
    }

    // Six ports of this process's own, where no leader listens.
    useOwnTestPorts();

    const Connexions connexions (o.connexions);
    if (connexions.ouvertes != o.connexions)
    {
        std::fprintf (stderr, "%s: could not hold %d loopback connections open\n", argv[0], o.connexions);
        return 1;
    }

    Horloge10ms horloge;
    std::vector<std::unique_ptr<mirelda::reseau::Membre>> membres;
    for (int i = 0; i < o.membres; ++i)
    {
        membres.push_back (std::make_unique<mirelda::reseau::Membre> ("Orvane", "plugin", "1.0.0"));
        membres.back()->startThread (juce::Thread::Priority::low);
    }

    // Each member searches at once, then after a wait that doubles up to 2 s: past that, each
    // is in the cycle it keeps for as long as no leader comes.
    std::this_thread::sleep_for (std::chrono::milliseconds (4000));

    horloge.commencer();
    const auto debut = std::chrono::steady_clock::now();
    const double processeurDebut = tempsProcesseurS();
    std::this_thread::sleep_for (std::chrono::duration<double> (o.secondes));
    const double processeur = tempsProcesseurS() - processeurDebut;
    const double duree = std::chrono::duration<double> (std::chrono::steady_clock::now() - debut).count();
    horloge.arreter();

    std::printf ("%d members, %d loopback connections held, %.1f s: %.2f %% of a core (%.1f ms of CPU); "
                 "a 10 ms tick late by p99 %.2f ms, max %.2f ms\n",
                 o.membres, connexions.ouvertes, duree, 100.0 * processeur / duree, processeur * 1.0e3, horloge.retardMs (0.99),
                 horloge.retardMs (1.0));
    membres.clear();
    return 0;
}
