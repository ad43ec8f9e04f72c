/*
 * Keeps the numbers shown to the user in a text file, one "number id" line per instance.
 * memoriserNumeros replaces the whole file and lireNumeros reads it back into a map; both get the
 * path from fichier.
 */
#include "chef/Numeros.h"

#include "parametres/Nombre.h"
#include "reseau/Port.h"

namespace chef
{
namespace
{
juce::File fichier()
{
    const auto dossier = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    const auto racine = dossier.isNotEmpty() ? juce::File (dossier)
                                             : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return racine.getChildFile ("orvane-chef").getChildFile ("numeros-" + juce::String (mirelda::reseau::lirePort()));
}
}

void memoriserNumeros (const std::vector<Instance>& instances)
{
    juce::StringArray lignes;
    for (const auto& i : instances)
        lignes.add (juce::String (i.numero) + " " + i.id);

    // Written aside and renamed, so that a `set` never reads half a list.
    const auto f = fichier();
    // A numbering that cannot be kept is dropped without a word, and the caller goes on.
    if (! f.getParentDirectory().createDirectory())
        return;
    juce::TemporaryFile temporaire (f);
    if (temporaire.getFile().replaceWithText (lignes.joinIntoString ("\n") + "\n"))
        temporaire.overwriteTargetFileWithTemporary();
}

std::map<int, juce::String> lireNumeros()
{
    std::map<int, juce::String> numeros;
    juce::StringArray lignes;
    fichier().readLines (lignes);
    for (const auto& l : lignes)
    {
        const auto numero = l.upToFirstOccurrenceOf (" ", false, false);
        const auto id = l.fromFirstOccurrenceOf (" ", false, false);
        // A line without a space has an empty id, so it is skipped, as is one whose number cannot
        // be read.
        if (const auto n = ::lireEntier (numero); n && id.isNotEmpty())
            numeros[*n] = id;
    }
    return numeros;
}
}
