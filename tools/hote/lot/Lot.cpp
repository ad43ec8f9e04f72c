#include "hote/lot/Lot.h"
#include "commun/Messages.h"
#include "commun/Sortie.h"
#include "hote/fichiers/Executable.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hote
{
namespace
{
/** A child at work: its pipes, and what it said so far that did not end a line yet. */
struct Enfant
{
    int tache = -1;
    pid_t pid = -1;
    int sortie = -1, erreurs = -1; // read ends of its standard output and error, -1 once closed
    std::string reste, resteErreurs;
    Issue issue;
    juce::String derniereErreur;
};

void fermer (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

// The write end of the pipe through which a SIGINT or SIGTERM wakes the batch's wait (-1 when no
// batch runs), and whether the last batch was interrupted.
std::atomic<int> tubeSignal { -1 };
bool interrompu = false;

void signalerAuLot (int signal)
{
    const int erreur = errno;
    const auto octet = (unsigned char) signal;
    const int fd = tubeSignal.load();
    const bool ecrit = fd >= 0 && ::write (fd, &octet, 1) == 1;
    (void) ecrit; // a full pipe has the news already
    errno = erreur;
}

/** While it lives, SIGINT and SIGTERM are news for the batch's wait, on `lecture`, instead of an
    end: the batch ends its children first. A signal the process was started ignoring stays so. */
class EcouteSignaux
{
public:
    EcouteSignaux()
    {
        int tube[2];
        if (::pipe2 (tube, O_CLOEXEC | O_NONBLOCK) != 0)
            return; // no pipe: the signals end the batch as they would any command
        lecture = tube[0];
        ecriture = tube[1];
        tubeSignal.store (ecriture);
        for (int i = 0; i < 2; ++i)
        {
            struct sigaction action
            {};
            action.sa_handler = signalerAuLot;
            sigemptyset (&action.sa_mask);
            action.sa_flags = SA_RESTART;
            installe[i] = ::sigaction (signaux[i], nullptr, &avant[i]) == 0 && avant[i].sa_handler != SIG_IGN
                          && ::sigaction (signaux[i], &action, nullptr) == 0;
        }
    }

    ~EcouteSignaux()
    {
        for (int i = 0; i < 2; ++i)
            if (installe[i])
                ::sigaction (signaux[i], &avant[i], nullptr);
        tubeSignal.store (-1);
        fermer (lecture);
        fermer (ecriture);
    }

    /** Whether a signal came since the last call. */
    bool vider()
    {
        unsigned char octets[64];
        bool venu = false;
        while (lecture >= 0 && ::read (lecture, octets, sizeof (octets)) > 0)
            venu = true;
        return venu;
    }

    int lecture = -1;

private:
    static constexpr int signaux[2] = { SIGINT, SIGTERM };
    int ecriture = -1;
    struct sigaction avant[2] {};
    bool installe[2] {};
};

/** A pipe that holds `octets` already, its write end closed: the read end, or -1 with errno
    set. Filled before the child exists, the pipe cannot block the batch nor raise SIGPIPE; a
    text beyond what the pipe can hold is refused (E2BIG) rather than waited on. */
int tubeRempli (const std::string& octets)
{
    int tube[2];
    if (::pipe2 (tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    if (octets.size() > (size_t)::fcntl (tube[1], F_GETPIPE_SZ))
        ::fcntl (tube[1], F_SETPIPE_SZ, (int) octets.size()); // as far as the system allows
    const auto ecrits = octets.empty() ? 0 : ::write (tube[1], octets.data(), octets.size());
    const int erreur = ecrits < 0 ? (errno == EAGAIN ? E2BIG : errno) : (size_t) ecrits < octets.size() ? E2BIG
                                                                                                        : 0;
    ::close (tube[1]);
    // The child reads it as any standard input, blocking.
    if (erreur != 0 || ::fcntl (tube[0], F_SETFL, 0) != 0)
    {
        ::close (tube[0]);
        errno = erreur != 0 ? erreur : errno;
        return -1;
    }
    return tube[0];
}

/** Starts the task's child with its request on its standard input and both of its outputs on
    pipes; returns 0, or the error number when it could not start. */
int demarrerEnfant (const Tache& tache, Enfant& enfant)
{
    const int entree = tubeRempli (tache.entree);
    if (entree < 0)
        return errno;
    int tubeSortie[2], tubeErreurs[2];
    if (::pipe2 (tubeSortie, O_CLOEXEC) != 0)
    {
        const int erreur = errno;
        ::close (entree);
        return erreur;
    }
    if (::pipe2 (tubeErreurs, O_CLOEXEC) != 0)
    {
        const int erreur = errno;
        ::close (entree);
        ::close (tubeSortie[0]);
        ::close (tubeSortie[1]);
        return erreur;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, entree, STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, tubeSortie[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, tubeErreurs[1], STDERR_FILENO);

    const auto programme = executableCourant().getFullPathName().toStdString();
    std::vector<std::string> textes { programme };
    for (const auto& a : tache.arguments)
        textes.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& t : textes)
        argv.push_back (t.data());
    argv.push_back (nullptr);

    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v)
        if (juce::String (*v).upToFirstOccurrenceOf ("=", false, false) != variableSuivi)
            variables.emplace_back (*v);
    // The parent's number, for the child to end with it (see lierAuParent).
    variables.push_back (std::string (variableSuivi) + "=" + std::to_string (::getpid()));
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    const int r = posix_spawn (&enfant.pid, programme.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    ::close (entree);
    ::close (tubeSortie[1]);
    ::close (tubeErreurs[1]);
    if (r != 0)
    {
        ::close (tubeSortie[0]);
        ::close (tubeErreurs[0]);
        return r; // posix_spawn returns its error rather than setting errno
    }
    enfant.sortie = tubeSortie[0];
    enfant.erreurs = tubeErreurs[0];
    return 0;
}

/** Takes the complete lines out of what a pipe gave. */
juce::StringArray lignesCompletes (std::string& reste)
{
    juce::StringArray lignes;
    for (auto fin = reste.find ('\n'); fin != std::string::npos; fin = reste.find ('\n'))
    {
        lignes.add (juce::String::fromUTF8 (reste.data(), (int) fin).trimEnd());
        reste.erase (0, fin + 1);
    }
    return lignes;
}

/** Reads what is there; closes the pipe at its end. */
void lire (int& fd, std::string& reste)
{
    char octets[4096];
    const auto n = ::read (fd, octets, sizeof (octets));
    if (n > 0)
        reste.append (octets, (size_t) n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        fermer (fd);
}
}

bool lotInterrompu()
{
    return interrompu;
}

void lierAuParent()
{
    const auto parent = juce::SystemStats::getEnvironmentVariable (variableSuivi, {});
    if (parent.isEmpty() || ! parent.containsOnly ("0123456789"))
        return; // not a batch's child, or not of this version's batch
    // Set first, then checked: a parent that went before the setting would otherwise never send
    // it. SIGTERM, not SIGKILL, so that the child removes its temporaries.
    ::prctl (PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != (pid_t) parent.getLargeIntValue())
        ::raise (SIGTERM);
}

std::vector<Issue> executerLot (const std::vector<Tache>& taches, int paralleles,
                                const std::function<void (int, double, const juce::String&, const Issue*)>& afficher)
{
    std::vector<Issue> issues (taches.size());
    std::vector<Enfant> actifs;
    size_t suivante = 0;
    interrompu = false;
    EcouteSignaux signaux;

    while ((! interrompu && suivante < taches.size()) || ! actifs.empty())
    {
        while (! interrompu && suivante < taches.size() && (int) actifs.size() < std::max (1, paralleles))
        {
            Enfant enfant;
            enfant.tache = (int) suivante++;
            if (const int erreur = demarrerEnfant (taches[(size_t) enfant.tache], enfant); erreur == 0)
            {
                afficher (enfant.tache, 0.0, {}, nullptr);
                actifs.push_back (std::move (enfant));
            }
            else
            {
                issues[(size_t) enfant.tache].erreur = "cannot start a process: " + juce::String (std::strerror (erreur));
                afficher (enfant.tache, 0.0, {}, &issues[(size_t) enfant.tache]);
            }
        }

        std::vector<pollfd> attentes;
        if (signaux.lecture >= 0)
            attentes.push_back ({ signaux.lecture, POLLIN, 0 });
        for (const auto& e : actifs)
            for (int fd : { e.sortie, e.erreurs })
                if (fd >= 0)
                    attentes.push_back ({ fd, POLLIN, 0 });
        if (! actifs.empty() && ::poll (attentes.data(), attentes.size(), -1) < 0 && errno != EINTR)
            break;

        // Every signal is passed on: a child busy in its own start gets the next one.
        if (signaux.vider())
        {
            interrompu = true;
            for (const auto& e : actifs)
                ::kill (e.pid, SIGTERM);
        }

        for (auto& e : actifs)
        {
            for (const auto& a : attentes)
            {
                if (a.revents == 0)
                    continue;
                if (a.fd == e.sortie)
                    lire (e.sortie, e.reste);
                else if (a.fd == e.erreurs)
                    lire (e.erreurs, e.resteErreurs);
            }
            for (const auto& ligne : lignesCompletes (e.reste))
            {
                const auto reste = ligne.fromFirstOccurrenceOf (" ", false, false);
                if (ligne.startsWith (motProgression))
                    afficher (e.tache, reste.getDoubleValue(), reste.fromFirstOccurrenceOf (" ", false, false), nullptr);
                else if (ligne.startsWith (motLigne))
                    e.issue.lignes.add (reste);
                else if (ligne.startsWith (motCsv))
                    e.issue.csv = reste;
            }
            const auto prefixe = juce::String (outils::nomProgramme()) + ": ";
            for (const auto& ligne : lignesCompletes (e.resteErreurs))
                if (ligne.isNotEmpty())
                    e.derniereErreur = ligne.startsWith (prefixe) ? ligne.substring (prefixe.length()) : ligne;
        }

        // A child whose pipes are both closed has ended, or is about to: its status says how.
        for (auto e = actifs.begin(); e != actifs.end();)
        {
            if (e->sortie >= 0 || e->erreurs >= 0)
            {
                ++e;
                continue;
            }
            int statut = 0;
            while (::waitpid (e->pid, &statut, 0) < 0 && errno == EINTR)
            {
            }
            auto& issue = issues[(size_t) e->tache];
            issue = std::move (e->issue);
            issue.code = WIFEXITED (statut) ? WEXITSTATUS (statut) : -1;
            issue.reussie = issue.code == 0;
            if (! issue.reussie)
            {
                // A Ctrl-C reaches the children too, which may end of it before the batch reads its own.
                const bool arrete = WIFSIGNALED (statut) && (WTERMSIG (statut) == SIGINT || WTERMSIG (statut) == SIGTERM);
                issue.erreur = arrete                           ? "interrupted"
                               : e->derniereErreur.isNotEmpty() ? e->derniereErreur
                               : WIFSIGNALED (statut)           ? "the process died of signal " + juce::String (WTERMSIG (statut))
                                                                : "failed with status " + juce::String (WEXITSTATUS (statut));
            }
            afficher (e->tache, 1.0, {}, &issue);
            e = actifs.erase (e);
        }
    }
    return issues;
}
}
