/*
 * A mutex-guarded list where `deposer` merges requests by parameter ID and `prendre` swaps
 * everything out in one step.
 */
#include "reseau/Demandes.h"

#include <algorithm>

namespace mirelda::reseau
{
void Demandes::deposer (const Reglage& reglage)
{
    const std::lock_guard<std::mutex> garde (verrou);
    const auto meme = std::find_if (enAttente.begin(), enAttente.end(),
                                    [&] (const Reglage& r) { return r.parametre == reglage.parametre; });
    // Overwriting in place needs no room, so a parameter already waiting is updated even at 16
    // entries.
    if (meme != enAttente.end())
        *meme = reglage;
    else if (enAttente.size() < nbMax)
        enAttente.push_back (reglage);
}

std::vector<Reglage> Demandes::prendre()
{
    const std::lock_guard<std::mutex> garde (verrou);
    return std::exchange (enAttente, {});
}

bool Demandes::vide() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return enAttente.empty();
}
}
