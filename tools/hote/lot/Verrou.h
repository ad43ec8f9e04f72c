#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace hote
{
/** A batch's hold on a folder it writes into, for the whole run: an exclusive flock on a hidden
    file in it, which holds this program's process id for whoever finds it taken. The system lets
    go of it when the process ends however it ends, so a crash never leaves a stale lock; it is
    not inherited by the children (close-on-exec), which write only where their parent holds it.
    The holder removes the file as it lets go; a run that opened it just before checks, once it
    holds a lock, that it is on the file still there under that name, and else starts again. */
class Verrou
{
public:
    static constexpr const char* nom = ".orvane-hote.lock";

    Verrou() = default;
    Verrou (Verrou&& autre) noexcept : fd (autre.fd), chemin (std::move (autre.chemin)) { autre.fd = -1; }
    Verrou& operator= (Verrou&&) = delete;
    ~Verrou();

    /** Takes the folder's lock, or says why not: "another orvane-hote is writing into DIR (pid N)",
        or the system's reason. */
    juce::Result prendre (const juce::File& dossier);

private:
    int fd = -1;
    std::string chemin;
};
}
