#include "hote/fichiers/FichierTemporaire.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace hote::temporaires
{
namespace
{
// A render holds three temporaries at most (its audio, report and picture); the rest is margin.
constexpr int nbCases = 32;

// How long a signal's handler waits for another thread to finish creating a temporary, seconds.
constexpr long attenteCreationMaxS = 5;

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
// Threads between the start of a temporary's creation and its end (live, or given up). A handler
// waits for none to be left before it looks at the slots: a creation that took a slot after the
// handler had passed it by would otherwise leave its file when the process dies, before that
// thread could see the handler's mark.
std::atomic<int> enCreation { 0 };

static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads the registry without a lock");

/** Removes every live temporary and ends the process by `signal`. Async-signal-safe: unlink,
    sigaction and raise only. In a handler the raised signal waits for the handler's return,
    which restores the mask; anywhere else it ends the process at once. */
void nettoyerEtMourir (int signal) noexcept
{
    // A creation in flight is another thread's, with these signals blocked there: its file is
    // live or given up within a few instructions of that thread's, and once the mark below is
    // set, no other starts. This thread sleeps meanwhile, so that the other gets the processor
    // even on a loaded machine (a spin could use up its time while the other waits for a core),
    // and waits within a bound of time, so that a creation stuck in the file system cannot hold
    // the process up. clock_gettime and nanosleep are async-signal-safe.
    timespec debut {}, maintenant {};
    ::clock_gettime (CLOCK_MONOTONIC, &debut);
    while (enCreation.load (std::memory_order_acquire) > 0)
    {
        ::clock_gettime (CLOCK_MONOTONIC, &maintenant);
        if (maintenant.tv_sec - debut.tv_sec >= attenteCreationMaxS)
            break;
        const timespec pause { 0, 100000 }; // 0.1 ms
        ::nanosleep (&pause, nullptr);
    }
    for (auto& c : cases)
        if (c.etat.load (std::memory_order_acquire) == vivante)
            ::unlink (c.chemin);
    struct sigaction parDefaut
    {};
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

int reserver (const char* chemin) noexcept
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
            return i;
        }
    }
    return -1;
}

void activer (int slot) noexcept
{
    if (slot < 0 || slot >= nbCases)
        return;
    cases[slot].etat.store (vivante, std::memory_order_release);
    // A handler that took the registry meanwhile may have passed this slot by: the file goes
    // now, and this thread waits for the end the handler is bringing.
    if (phase.load() == finale)
    {
        ::unlink (cases[slot].chemin);
        finirCreation();
        for (;;)
            ::pause();
    }
}

void commencerCreation() noexcept
{
    enCreation.fetch_add (1, std::memory_order_acq_rel);
    // Once a handler took the registry, no temporary starts: the process is about to end.
    if (phase.load() == finale)
    {
        finirCreation();
        for (;;)
            ::pause();
    }
}

void finirCreation() noexcept
{
    enCreation.fetch_sub (1, std::memory_order_acq_rel);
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
        struct sigaction action
        {
        }, avant {};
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

namespace hote
{
namespace
{
// What ".NAME.XXXXXX" adds to NAME.
constexpr size_t ajoutTemporaire = 8;
constexpr size_t nbAleatoires = 6;

/** The longest name the folder takes. */
size_t longueurNomMax (const std::string& dossier)
{
    const long n = ::pathconf (dossier.c_str(), _PC_NAME_MAX);
    return n > 0 ? (size_t) n : (size_t) NAME_MAX;
}

/** Fills the X of a temporary's name with letters and digits, from the system's random source
    when it has enough, else from the clock and the process. */
void remplirAleatoire (char* x)
{
    static constexpr char lettres[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char octets[nbAleatoires];
    if (::getrandom (octets, sizeof (octets), GRND_NONBLOCK) != (ssize_t) sizeof (octets))
    {
        timespec t {};
        ::clock_gettime (CLOCK_MONOTONIC, &t);
        auto v = (unsigned long long) t.tv_nsec * 6364136223846793005ULL + (unsigned long long) ::getpid();
        for (auto& o : octets)
        {
            v = v * 6364136223846793005ULL + 1442695040888963407ULL;
            o = (unsigned char) (v >> 56);
        }
    }
    for (size_t i = 0; i < nbAleatoires; ++i)
        x[i] = lettres[octets[i] % (sizeof (lettres) - 1)];
}

/** The temporary's buffered stream: bytes go out a block at a time, at the place they belong
    (a writer seeks back to rewrite its header), and a failure is the file's. */
class FluxTemporaire final : public juce::OutputStream
{
public:
    explicit FluxTemporaire (FichierTemporaire& f) : fichier (f) { tampon.reserve (capacite); }
    ~FluxTemporaire() override { vider(); }

    void flush() override { vider(); }

    bool setPosition (juce::int64 position) override
    {
        // A failure is the file's already: the writer that seeks to rewrite its header after it
        // need not take the stream for one that cannot seek.
        vider();
        if (position < 0)
            return false;
        debut = position;
        return true;
    }

    juce::int64 getPosition() override { return debut + (juce::int64) tampon.size(); }

    bool write (const void* octets, size_t n) override
    {
        if (fichier.etat().failed())
            return false;
        if (tampon.size() + n > capacite && ! vider())
            return false;
        if (n >= capacite)
        {
            if (! fichier.ecrire (debut, octets, n))
                return false;
            debut += (juce::int64) n;
            return true;
        }
        tampon.insert (tampon.end(), static_cast<const char*> (octets), static_cast<const char*> (octets) + n);
        return true;
    }

private:
    // Big enough that an audio file goes out in few calls; small enough to stay in the cache.
    static constexpr size_t capacite = 1 << 16;

    bool vider()
    {
        if (tampon.empty())
            return fichier.etat().wasOk();
        const bool ok = fichier.ecrire (debut, tampon.data(), tampon.size());
        debut += (juce::int64) tampon.size();
        tampon.clear();
        return ok;
    }

    FichierTemporaire& fichier;
    std::vector<char> tampon;
    juce::int64 debut = 0; // where the buffer's first byte goes in the file
};
}

std::string nomTemporaire (const std::string& nom, size_t longueurMax)
{
    size_t garde = std::min (nom.size(), longueurMax > ajoutTemporaire ? longueurMax - ajoutTemporaire : 0);
    // Not in the middle of a character: a UTF-8 continuation byte is 10xxxxxx.
    while (garde > 0 && garde < nom.size() && ((unsigned char) nom[garde] & 0xc0) == 0x80)
        --garde;
    return "." + nom.substr (0, garde) + "." + std::string (nbAleatoires, 'X');
}

FichierTemporaire::FichierTemporaire (const juce::File& c, Panne p) : cible (c), panne (std::move (p))
{
    const auto dossier = cible.getParentDirectory().getFullPathName().toStdString();
    const auto nom = cible.getFileName().toStdString();
    const auto longueurMax = longueurNomMax (dossier);
    if (nom.size() > longueurMax)
    {
        retenir (ENAMETOOLONG);
        return;
    }

    const auto modele = (dossier == "/" ? std::string() : dossier) + "/" + nomTemporaire (nom, longueurMax);
    // A signal between the file's creation and its place in the registry would end the process
    // with the file left behind: the signals that remove the temporaries wait for both.
    sigset_t signaux, avant;
    sigemptyset (&signaux);
    for (int s : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
        sigaddset (&signaux, s);
    ::pthread_sigmask (SIG_BLOCK, &signaux, &avant);
    temporaires::commencerCreation();
    // As mkostemp does, but with the permissions a new file takes (0666 under the umask), which
    // the outputs keep: mkostemp's 0600 would make them the user's alone.
    // The name takes its slot before the file exists, so that a handler running on another
    // thread meanwhile waits for it to be live (see temporaires::activer).
    int numero = 0;
    for (int essai = 0; essai < 100; ++essai)
    {
        auto candidat = modele;
        remplirAleatoire (candidat.data() + candidat.size() - nbAleatoires);
        const int reserve = temporaires::reserver (candidat.c_str());
        fd = ::open (candidat.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        numero = errno;
        if (fd >= 0)
        {
            chemin = candidat;
            slot = reserve;
            temporaires::activer (slot);
            break;
        }
        temporaires::oublier (reserve);
        if (numero != EEXIST)
            break;
    }
    temporaires::finirCreation();
    ::pthread_sigmask (SIG_SETMASK, &avant, nullptr);
    if (fd < 0)
        retenir (numero);
}

FichierTemporaire::~FichierTemporaire()
{
    if (fd >= 0)
        ::close (fd);
    if (! chemin.empty())
        ::unlink (chemin.c_str());
    temporaires::oublier (slot);
}

juce::Result FichierTemporaire::retenir (int numero)
{
    if (erreur.wasOk())
        erreur = juce::Result::fail ("cannot write " + cible.getFullPathName() + ": " + juce::String (std::strerror (numero)));
    return erreur;
}

bool FichierTemporaire::ecrire (juce::int64 position, const void* octets, size_t n)
{
    if (erreur.failed() || fd < 0)
        return false;
    const auto* p = static_cast<const char*> (octets);
    while (n > 0)
    {
        if (panne)
            if (const int numero = panne (position, n); numero != 0)
            {
                retenir (numero);
                return false;
            }
        const auto ecrits = ::pwrite (fd, p, n, (off_t) position);
        if (ecrits < 0)
        {
            if (errno == EINTR)
                continue;
            retenir (errno);
            return false;
        }
        // A short write is followed by another, which says why it could not go on (a full disk).
        p += ecrits;
        n -= (size_t) ecrits;
        position += ecrits;
    }
    return true;
}

std::unique_ptr<juce::OutputStream> FichierTemporaire::flux()
{
    return std::make_unique<FluxTemporaire> (*this);
}

juce::Result FichierTemporaire::terminer()
{
    if (fd < 0)
        return erreur.failed() ? erreur : retenir (EBADF);
    if (erreur.wasOk() && ::fsync (fd) != 0)
        retenir (errno);
    // The close is not retried after EINTR: on Linux the descriptor is gone all the same.
    if (::close (fd) != 0 && errno != EINTR)
        retenir (errno);
    fd = -1;
    return erreur;
}

void FichierTemporaire::deplace()
{
    chemin.clear();
    temporaires::oublier (slot);
    slot = -1;
}
}
