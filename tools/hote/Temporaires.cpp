#include "hote/Temporaires.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <unistd.h>

namespace hote::temporaires
{
namespace
{
// A render holds three temporaries at most (its audio, report and picture); the rest is margin.
constexpr int nbCases = 32;

enum EtatCase : int
{
    libre,
    remplie, // being filled: not yet a path the handler may remove
    vivante
};

struct Case
{
    std::atomic<int> etat { libre };
    char chemin[PATH_MAX] {};
};

Case cases[nbCases];

// Who has the registry's temporaries: nobody in particular, renames in progress (a signal then
// waits for their end), or a handler removing them before the process dies.
enum Phase : int
{
    ouverte,
    enValidation,
    finale
};
std::atomic<int> phase { ouverte };
std::atomic<int> signalDiffere { 0 }; // a signal that came during renames, for their end to take

static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads the registry without a lock");

/** Removes every live temporary and ends the process by `signal`. Async-signal-safe: unlink,
    sigaction and raise only. In a handler the raised signal waits for the handler's return,
    which restores the mask; anywhere else it ends the process at once. */
void nettoyerEtMourir (int signal) noexcept
{
    for (auto& c : cases)
        if (c.etat.load (std::memory_order_acquire) == vivante)
            ::unlink (c.chemin);
    struct sigaction parDefaut {};
    parDefaut.sa_handler = SIG_DFL;
    sigemptyset (&parDefaut.sa_mask);
    ::sigaction (signal, &parDefaut, nullptr);
    ::raise (signal);
}

void gestionnaire (int signal)
{
    const int erreur = errno;
    int attendue = ouverte;
    if (phase.compare_exchange_strong (attendue, finale))
        nettoyerEtMourir (signal);
    else if (attendue == enValidation)
        signalDiffere.store (signal);
    // finale: another thread's handler is already removing them, and the process ends with it.
    errno = erreur;
}
}

int enregistrer (const char* chemin) noexcept
{
    const auto longueur = std::strlen (chemin);
    if (longueur >= PATH_MAX)
        return -1;
    for (int i = 0; i < nbCases; ++i)
    {
        int attendu = libre;
        if (cases[i].etat.compare_exchange_strong (attendu, remplie))
        {
            std::memcpy (cases[i].chemin, chemin, longueur + 1);
            cases[i].etat.store (vivante, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void oublier (int slot) noexcept
{
    if (slot >= 0 && slot < nbCases)
        cases[slot].etat.store (libre, std::memory_order_release);
}

void nettoyerSurSignal() noexcept
{
    // Beyond the two asked for: the terminal gone, and a reader gone (a batch's child whose
    // parent died, whose next progress line would end it before the parent's death signal).
    const int signaux[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE };
    for (int s : signaux)
    {
        struct sigaction action {}, avant {};
        action.sa_handler = gestionnaire;
        sigemptyset (&action.sa_mask);
        // The others wait while the handler runs: it ends the process all the same.
        for (int autre : signaux)
            sigaddset (&action.sa_mask, autre);
        action.sa_flags = SA_RESTART;
        // A signal the process was started ignoring (a job in the background of a script) stays
        // ignored, as the shell meant.
        if (::sigaction (s, nullptr, &avant) == 0 && avant.sa_handler != SIG_IGN)
            ::sigaction (s, &action, nullptr);
    }
}

Validation::Validation() noexcept
{
    int attendue = ouverte;
    // Only one thread renames at a time; and once a handler took the registry, the process is
    // about to end of its signal: nothing more may be renamed.
    while (! phase.compare_exchange_weak (attendue, enValidation))
    {
        if (attendue == finale)
            for (;;)
                ::pause();
        attendue = ouverte;
        ::sched_yield();
    }
}

Validation::~Validation()
{
    phase.store (ouverte);
    if (const int signal = signalDiffere.exchange (0); signal != 0)
    {
        int attendue = ouverte;
        if (phase.compare_exchange_strong (attendue, finale))
            nettoyerEtMourir (signal);
    }
}
}
