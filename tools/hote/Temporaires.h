#pragma once

namespace hote
{
/** The temporary files this process has open, which a SIGINT or SIGTERM removes before the
    process dies of it. The registry is a fixed table that a signal handler can walk without a
    lock or an allocation; a temporary beyond its slots is written all the same, only not removed
    by a signal (and still hidden). */
namespace temporaires
{
/** Puts a temporary's path in the registry; returns its slot, or -1 when the table is full. */
int enregistrer (const char* chemin) noexcept;

/** Takes a slot out of the registry (-1: nothing). */
void oublier (int slot) noexcept;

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
