#pragma once

#include "reseau/Messages.h"

#include <mutex>
#include <vector>

namespace mirelda::reseau
{
/** The leader's requests that wait to be applied, at most one per parameter: a request
    replaces any earlier one for the same parameter, so a leader that asks faster than requests
    are applied gets only its latest values applied. Filled on a connection's reader thread,
    emptied on the message thread. */
class Demandes
{
public:
    /** An instance has five parameters; requests for more distinct IDs than this, which can
        only name parameters that do not exist, are dropped until the next `prendre`. */
    static constexpr std::size_t nbMax = 16;

    void deposer (const Reglage& reglage);

    /** The waiting requests, in the order their parameters were first asked for; none wait
        afterwards. */
    std::vector<Reglage> prendre();

    bool vide() const;

private:
    mutable std::mutex verrou;
    std::vector<Reglage> enAttente;
};
}
