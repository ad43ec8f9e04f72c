#pragma once

// A temporary file beside its target, and the registry of the live ones that a signal removes.
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

namespace hote
{
/** For tests: answers each write to a temporary file (where in the file it goes, how many bytes)
    with 0, or with an error number that fails the write as the system would. */
using Panne = std::function<int (juce::int64 position, size_t octets)>;

/** The hidden name a temporary of `nom` takes in the same folder: ".NAME.XXXXXX", as rsync's,
    which no glob of outputs ("*.wav") takes for one. NAME is `nom` cut on a character's boundary
    (`nom` is UTF-8) so that the whole holds in `longueurMax` bytes whenever `nom` itself does;
    the X are for the caller to fill. */
std::string nomTemporaire (const std::string& nom, size_t longueurMax);

/** A temporary file beside its target, written with plain system calls, every one checked: the
    first failure is kept, as "cannot write TARGET: the system's reason", and every write after
    it fails. The file is removed when the object goes, unless it was moved to its target; until
    then a SIGINT or SIGTERM removes it too (see temporaires). */
class FichierTemporaire
{
public:
    /** Creates the temporary in `cible`'s folder, with the permissions a new file takes there. */
    explicit FichierTemporaire (const juce::File& cible, Panne panne = {});
    ~FichierTemporaire();
    FichierTemporaire (const FichierTemporaire&) = delete;
    FichierTemporaire& operator= (const FichierTemporaire&) = delete;

    /** Ok, or the first failure. */
    const juce::Result& etat() const { return erreur; }

    /** Writes `n` bytes at `position`, through interruptions and short writes. */
    bool ecrire (juce::int64 position, const void* octets, size_t n);

    /** A stream into the file, from its start, buffered. Its failures go into etat(), which
        outlives it: what the stream's owner does not check (a framework's writer that flushes
        and rewrites a header in its destructor) is checked afterwards all the same. */
    std::unique_ptr<juce::OutputStream> flux();

    /** Puts the contents on the disk and closes the file; the failure of either fails the file. */
    juce::Result terminer();

    const juce::File& getCible() const { return cible; }
    const std::string& getChemin() const { return chemin; }

    /** Once the file carries its target's name: nothing is left to remove. */
    void deplace();

private:
    juce::Result retenir (int numero);

    juce::File cible;
    std::string chemin; // the temporary's path; empty when there is none (or no more)
    int fd = -1;
    int slot = -1;
    Panne panne;
    juce::Result erreur = juce::Result::ok();
};

/** The temporary files this process has open, which a SIGINT or SIGTERM removes before the
    process dies of it. The registry is a fixed table that a signal handler can walk without a
    lock or an allocation; a temporary beyond its slots is written all the same, only not removed
    by a signal (and still hidden). */
namespace temporaires
{
/** Takes a slot for a temporary's path, before the file is created (with the signals below
    blocked on the calling thread); returns it, or -1 when the table is full. */
int reserver (const char* chemin) noexcept;

/** The file of a reserved slot exists: from now on a signal removes it. */
void activer (int slot) noexcept;

/** Takes a slot out of the registry (-1: nothing). */
void oublier (int slot) noexcept;

/** Around a temporary's creation, from before its slot is reserved to after it is live or given
    up (with the signals below blocked on the calling thread): a signal's handler waits for the
    creations in flight to end before it removes the live temporaries. Once a handler runs, a
    creation that starts waits for the process's end. */
void commencerCreation() noexcept;
void finirCreation() noexcept;

/** Makes SIGINT and SIGTERM (and SIGHUP and SIGPIPE, which end a process as well) remove every
    temporary of the registry and then end the process as the signal's default action does (so
    a shell sees 128 + the signal's number). */
void nettoyerSurSignal() noexcept;

/** While one lives, the renames of a set of outputs run whole: a SIGINT or SIGTERM that comes
    meanwhile, on whichever thread, waits for the end of the renames, so that a set is either
    all under its final names or all under its temporaries, which the signal then removes. */
class Validation
{
public:
    Validation() noexcept;
    ~Validation();
    Validation (const Validation&) = delete;
    Validation& operator= (const Validation&) = delete;
};
}
}
