/*
 * Writes loudness tags into existing files, in place. The names are first resolved and checked as
 * a whole, then handed together to etiqueterEnPlace, and each file's outcome is printed from what
 * it returns. Refusals travel as strings, where an empty one means the name is accepted.
 */
#include "hote/commandes/Commandes.h"
#include "hote/fichiers/Octets.h"
#include "hote/masterisation/Etiquetage.h"

#include "commun/Messages.h"
#include "commun/Sortie.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/stat.h>

namespace hote
{
namespace
{
/** The file a name leads to (through its links, so that a link keeps pointing at the file
    tagged), or the refusal. */
juce::String resoudre (const juce::String& nom, juce::File& fichier)
{
    const auto chemin = juce::File::getCurrentWorkingDirectory().getChildFile (nom).getFullPathName();
    char reel[PATH_MAX];
    if (::realpath (octets (chemin).c_str(), reel) == nullptr)
        return "cannot tag " + chemin + ": " + juce::String (std::strerror (errno));
    struct stat etat
    {};
    // realpath also succeeds on a folder or a device, so the kind of file is tested apart.
    if (::stat (reel, &etat) != 0 || ! S_ISREG (etat.st_mode))
        return "cannot tag " + chemin + ": not a regular file";
    fichier = juce::File (depuisOctets (reel));
    return {};
}

// Gives a line such as "song.flac: KEY=value, OTHER=value", from the keys the measured loudness
// yields.
juce::String ligneDe (const IssueEtiquetage& issue)
{
    juce::StringArray cles;
    for (const auto& [cle, valeur] : clesSonie (issue.sonie))
        cles.add (cle + "=" + valeur);
    return lisible (issue.fichier.getFileName()) + ": " + cles.joinIntoString (", ");
}
}

int commandeEtiquetage (const ArgumentsLus& a)
{
    const auto schema = lireSchema (a.valeur ("tags")).value_or (SchemaSonie::replaygain); // the table admits its words alone
    const bool album = a.contient ("album");
    if (a.contient ("album-rule") && ! album)
        return refuser ("--album-rule goes with --album");
    // Every file is checked before any is touched: a typo does not leave half an album tagged.
    std::vector<juce::File> fichiers;
    for (const auto& nom : a.positionnels)
    {
        juce::File f;
        if (const auto refus = resoudre (nom, f); refus.isNotEmpty())
            return refuser (refus);
        if (const auto refus = refusSchema (schema, f); refus.isNotEmpty())
            return refuser (f.getFullPathName() + ": " + refus);
        // Compares resolved paths, so a file named once directly and once through a symbolic link
        // is caught as a duplicate.
        if (std::find (fichiers.begin(), fichiers.end(), f) != fichiers.end())
            return refuser (f.getFullPathName() + " is given twice");
        fichiers.push_back (f);
    }
    // Without --album no rule is passed, and the files are not treated as one album.
    const auto issues = etiqueterEnPlace (fichiers, schema, album ? lireRegleAlbum (a.valeur ("album-rule")) : std::nullopt);
    int echecs = 0;
    for (const auto& issue : issues)
    {
        if (issue.resultat.wasOk())
            std::cout << ligneDe (issue) << std::endl;
        else
        {
            // A failure is reported and counted while the loop goes on, so the files that were
            // tagged still get their lines; one failure is enough for codeEchec.
            outils::ecrireErreur (issue.resultat.getErrorMessage());
            ++echecs;
        }
    }
    if (echecs > 0)
        return outils::codeEchec;
    return outils::codeReussi;
}
}
