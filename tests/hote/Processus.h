#pragma once

// A program a test starts and steers with signals: the host under a file-size limit, stopped
// mid-write, interrupted, killed; its children found and waited for. Every wait is bounded, and a
// wait that runs out fails the test instead of hanging it.
#include <juce_core/juce_core.h>

#include <functional>
#include <sys/types.h>
#include <vector>

/** Long enough for any render of the tests on a loaded machine under the sanitizers: a wait
    that takes it has gone wrong. */
constexpr double attenteMaxSecondes = 120.0;

class Processus
{
public:
    /** Starts `ligne` (its program's path first), its standard output and error in those files.
        `tailleMax`: a limit on the size of any file it writes (RLIMIT_FSIZE), past which its
        writes fail with EFBIG (SIGXFSZ is ignored); 0 for none. */
    Processus (const juce::StringArray& ligne, const juce::File& sortie, const juce::File& erreurs, off_t tailleMax = 0);

    /** Kills it (SIGKILL) if it still runs, and reaps it. */
    ~Processus();

    pid_t pid = -1;

    /** Waits for its end; returns its wait status, or -1 if it has not ended within the time. */
    int attendre (double secondes = attenteMaxSecondes);

private:
    bool fini = false;
    int statut = -1;
};

/** Waits until `condition` holds, looking again every few milliseconds; false if it never did
    within the time. */
bool attendreQue (const std::function<bool()>& condition, double secondes = attenteMaxSecondes);

/** The processes whose parent is `parent`, from /proc. */
std::vector<pid_t> enfantsDe (pid_t parent);

/** Whether the process has ended (gone, or a zombie nobody reaped yet). */
bool termine (pid_t pid);

/** Whether `signal` waits, pending, for the process (which is stopped, say). */
bool signalEnAttente (pid_t pid, int signal);

/** Whether the process is stopped (SIGSTOP took effect). */
bool arrete (pid_t pid);
