#pragma once

#include "commun/LigneCommande.h"

#include <juce_core/juce_core.h>

namespace hote
{
// The host's commands are declared in the tools' one table form, and read by its parser.
using outils::ArgumentsLus, outils::Commande, outils::LigneLue, outils::Option, outils::OptionEcartee, outils::Positionnels,
    outils::Programme, outils::pluriel;

/** What starts every error line: the program's name, then ": ". */
inline constexpr const char* programme = "orvane-hote";
inline constexpr const char* prefixeErreur = "orvane-hote: ";

/** The exit codes, apart for a script to tell them: all done; a failure at work (nothing written
    under a final name for what failed); a command line refused before any work; a result written
    that is not what was asked (a loudness target not reached, an input that ends before its header
    says); stopped by an interruption (SIGINT or SIGTERM). */
inline constexpr int codeReussi = 0, codeEchec = 1, codeRefus = outils::codeRefus, codeNonConforme = 3, codeInterrompu = 130;

/** Prints "orvane-hote: `message`" on standard error, on one line whatever names it holds (see
    outils::ecrireErreur); returns 2, the exit code of a bad command line. */
int refuser (const juce::String& message);

/** Prints "orvane-hote: `message`" on standard error, on one line; returns 1, the exit code of a failure at work. */
int echouer (const juce::String& message);

/** Why `fichier` cannot be what `qui` writes, `format` files ending in `extension` ("--image
    writes a PNG: x.jpg does not end in .png"); empty when it can. */
juce::String refusExtension (const juce::File& fichier, const juce::String& qui, const char* format, const char* extension);
}
