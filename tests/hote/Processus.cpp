/*
 * Starts a program with fork and execve, follows it with waitpid, and reads Linux's /proc for the
 * state, parent and pending signals of processes. The constructor keeps the child's pid; attendre
 * polls until waitpid reaps the child and sets `fini`, which tells the destructor that nothing is
 * left to kill. The /proc queries work from a pid alone, so they also serve for processes not
 * started here.
 */
#include "Processus.h"

#include "helpers/Attente.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
/** The fields of /proc/PID/stat after the program's name (which may hold spaces): its state
    first, then its parent's number. Empty when the process is gone. */
std::string etatProc (pid_t pid)
{
    std::ifstream f ("/proc/" + std::to_string (pid) + "/stat");
    std::string ligne;
    if (! std::getline (f, ligne))
        return {};
    // The name may itself hold ')', so the last one ends it: "12 (a) b) S 1" gives "S 1".
    const auto fin = ligne.rfind (')');
    return fin == std::string::npos ? std::string() : ligne.substr (fin + 2);
}
}

Processus::Processus (const juce::StringArray& ligne, const juce::File& sortie, const juce::File& erreurs, off_t tailleMax)
{
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> textes;
    for (const auto& mot : ligne)
        textes.push_back (mot.toStdString());
    // Pointers are taken once `textes` is complete: a later push_back could move the strings and
    // leave them dangling.
    std::vector<char*> argv;
    for (auto& t : textes)
        argv.push_back (t.data());
    argv.push_back (nullptr);
    const auto cheminSortie = sortie.getFullPathName().toStdString(), cheminErreurs = erreurs.getFullPathName().toStdString();

    pid = ::fork();
    // The parent leaves here, and so does a failed fork, whose pid of -1 gives attendre and the
    // destructor nothing to wait for or kill.
    if (pid != 0)
        return;
    const int fdSortie = ::open (cheminSortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErreurs = ::open (cheminErreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdSortie < 0 || fdErreurs < 0 || ::dup2 (fdSortie, STDOUT_FILENO) < 0 || ::dup2 (fdErreurs, STDERR_FILENO) < 0)
        ::_exit (127);
    // The test's own handlers and mask are not the program's.
    sigset_t tous;
    // Blocked and ignored signals would otherwise carry over through execve.
    sigfillset (&tous);
    ::sigprocmask (SIG_UNBLOCK, &tous, nullptr);
    for (int s : { SIGINT, SIGTERM })
        ::signal (s, SIG_DFL);
    if (tailleMax > 0)
    {
        const rlimit limite { (rlim_t) tailleMax, (rlim_t) tailleMax };
        ::signal (SIGXFSZ, SIG_IGN);
        ::setrlimit (RLIMIT_FSIZE, &limite);
    }
    ::execve (argv[0], argv.data(), environ);
    ::_exit (127);
}

Processus::~Processus()
{
    // Once the child is reaped, its number may pass to another process, which must not be killed.
    if (pid > 0 && ! fini)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &statut, 0);
    }
}

int Processus::attendre (double secondes)
{
    if (! fini && pid > 0)
        attendreQue ([this] { return fini = ::waitpid (pid, &statut, WNOHANG) == pid; }, secondes);
    // This is the raw wait status: an exit code of 3 reads as 768 until WEXITSTATUS decodes it.
    return fini ? statut : -1;
}

bool attendreQue (const std::function<bool()>& condition, double secondes)
{
    return waitUntil (condition, std::chrono::milliseconds ((long long) (secondes * 1000.0)));
}

std::vector<pid_t> enfantsDe (pid_t parent)
{
    std::vector<pid_t> enfants;
    for (const auto& d : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto nom = d.getFileName();
        if (! nom.containsOnly ("0123456789"))
            continue;
        std::istringstream champs (etatProc ((pid_t) nom.getIntValue()));
        char etat = 0;
        pid_t ppid = 0;
        // A process gone since the listing gives an empty string, so the extraction fails and it
        // is skipped.
        if (champs >> etat >> ppid && ppid == parent)
            enfants.push_back ((pid_t) nom.getIntValue());
    }
    return enfants;
}

bool termine (pid_t pid)
{
    const auto etat = etatProc (pid);
    return etat.empty() || etat[0] == 'Z' || etat[0] == 'X';
}

bool arrete (pid_t pid)
{
    const auto etat = etatProc (pid);
    return ! etat.empty() && etat[0] == 'T';
}

bool signalEnAttente (pid_t pid, int signal)
{
    std::ifstream f ("/proc/" + std::to_string (pid) + "/status");
    // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM, 15, is 0x4000.
    const auto bit = 1ULL << (signal - 1);
    for (std::string ligne; std::getline (f, ligne);)
        if (ligne.rfind ("ShdPnd:", 0) == 0 || ligne.rfind ("SigPnd:", 0) == 0)
            if ((std::stoull (ligne.substr (7), nullptr, 16) & bit) != 0)
                return true;
    return false;
}
