/*
 * Reports a failure on standard error and returns exit code 1.
 */
#include "chef/Sortie.h"

namespace chef
{
int echec (const juce::String& message)
{
    outils::ecrireErreur (message);
    return 1;
}
}
