#pragma once

#include "commun/LigneCommande.h"
#include "commun/Sortie.h"

#include <juce_core/juce_core.h>

namespace hote
{
// The host's commands are declared in the tools' one table form, and read by its parser.
using outils::ArgumentsLus, outils::Commande, outils::LigneLue, outils::Option, outils::OptionEcartee, outils::Positionnels,
    outils::Programme, outils::pluriel;
using outils::codeReussi, outils::codeEchec, outils::codeRefus, outils::codeNonConforme, outils::codeInterrompu,
    outils::refuser, outils::echouer;

/** The program's name, which starts every error line. */
inline constexpr const char* programme = "orvane-hote";

/** Why `fichier` cannot be what `qui` writes, `format` files ending in `extension` ("--image
    writes a PNG: x.jpg does not end in .png"); empty when it can. */
juce::String refusExtension (const juce::File& fichier, const juce::String& qui, const char* format, const char* extension);
}
