/*
 * Checks an output file's extension, ignoring case, and words the refusal; an empty string means
 * accepted.
 */
#include "hote/commandes/LigneCommande.h"

namespace hote
{
juce::String refusExtension (const juce::File& fichier, const juce::String& qui, const char* format, const char* extension)
{
    if (fichier.hasFileExtension (extension))
        return {};
    return qui + " writes " + format + ": " + fichier.getFileName() + " does not end in " + extension;
}

}
