#pragma once

#include "reseau/Chef.h"

#include <functional>

namespace chef
{
/** The leader, listening on the first free port of the members' range, and the message loop its
    records change on. */
class Ecoute
{
public:
    /** Listens on the first free port of P to P + 5 (P as the members read it); false when all
        are taken. */
    bool ecouter();

    /** Listens, then runs the message loop for `secondes` while the instances come; false when
        every port is taken. */
    bool rassembler (double secondes);

    int port() const noexcept { return leader.getBoundPort(); }

    /** Runs the message loop for `ms` milliseconds. */
    static void pomper (int ms);

    /** Runs the message loop until `condition` holds or `ms` have passed; says which. */
    static bool pomperJusqua (const std::function<bool()>& condition, int ms);

    /** The error when every port of the range is taken. */
    static juce::String portsPris();

    mirelda::reseau::Chef leader;
};
}
