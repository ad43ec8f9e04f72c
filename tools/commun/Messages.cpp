/*
 * Writes the tools' lines on standard error. They all go through ecrire, which puts the program's
 * name first and escapes the message with lisible. The verbosity filters remarks and details but
 * not errors; refuser and echouer also turn a message into an exit code.
 */
#include "commun/Messages.h"

#include "commun/Octets.h"
#include "commun/Sortie.h"

#include <iostream>

namespace outils
{
namespace
{
// Set by main before any other thread starts, read after.
const char* programme = "";
Bavardage niveau = Bavardage::normal;

// Only `message` is escaped: `avant` and the program's name are written as they stand.
void ecrire (const char* avant, const juce::String& message)
{
    std::cerr << programme << ": " << avant << lisible (message) << std::endl;
}
}

void nommerProgramme (const char* nom) { programme = nom; }
const char* nomProgramme() { return programme; }
void reglerBavardage (Bavardage b) { niveau = b; }
Bavardage bavardage() { return niveau; }

void ecrireErreur (const juce::String& message) { ecrire ("", message); }

void ecrireRemarque (const juce::String& message)
{
    if (parle())
        ecrire ("note: ", message);
}

void ecrireDetail (const juce::String& message)
{
    if (detaille())
        ecrire ("", message);
}

int refuser (const juce::String& message)
{
    ecrireErreur (message);
    return codeRefus;
}

int echouer (const juce::String& message)
{
    ecrireErreur (message);
    return codeEchec;
}
}
