#pragma once

#include "commun/Boucle.h"
#include "reseau/Chef.h"

namespace chef
{
/** The leader, listening on the first free port of the members' range, and the message loop its
    records change on. */
class Ecoute
{
public:
    /** Connections from other accounts' processes are refused, each account said once on
        standard error. */
    Ecoute();

    /** Listens on the first free port of P to P + 5 (P as the members read it); false with the
        reason in `erreur` when the base port is unusable or every port is taken. When ports
        before the one taken are held by other programs, `avis` says so and what it means for
        the instances. */
    bool ecouter (juce::String& erreur, juce::String& avis);

    /** Listens, then runs `boucle` until `nbInstances` instances are there (0: no such count)
        or `secondes` have passed; what ecouter has to say of the ports is said as a note on
        standard error. */
    bool rassembler (outils::Boucle& boucle, double secondes, int nbInstances, juce::String& erreur);

    int port() const noexcept { return leader.getBoundPort(); }

    /** What was said of the connections refused so far, one line per account. */
    const juce::StringArray& notesRefus() const noexcept { return refus; }

    mirelda::reseau::Chef leader;

private:
    juce::StringArray refus;
};
}
