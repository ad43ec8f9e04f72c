/*
 * Prints a module's information on standard output; a module that cannot be chosen is a refusal,
 * one that fails afterwards a failure.
 */
#include "hote/commandes/ChoixModule.h"
#include "hote/commandes/Commandes.h"
#include "hote/hebergement/Info.h"

#include <iostream>

namespace hote
{
int commandeInfo (const ArgumentsLus& a)
{
    juce::File module;
    if (auto r = choisirModule (a, module); r.failed())
        return refuser (r.getErrorMessage());
    const auto r = ecrireInfo (module, std::cout);
    return r.wasOk() ? 0 : echouer (r.getErrorMessage());
}
}
