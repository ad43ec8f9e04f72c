/*
 * Turns the list of per-file results into the three things a batch ends with: a summary line, the
 * CSV text and an exit code. A single pass over the files both counts the statuses and appends the
 * rows, in the order given; the line and the code are then derived from those counts alone.
 * Nothing is written to disk here.
 */
#include "hote/lot/BilanLot.h"
#include "commun/Sortie.h"
#include "hote/fichiers/Octets.h"
#include "hote/rapport/Rapport.h"

namespace hote
{
const char* nomStatut (Statut statut)
{
    switch (statut)
    {
        case Statut::fait: return "done";
        case Statut::nonConforme: return "does not conform";
        case Statut::echoue: return "failed";
        case Statut::nonLance: return "not run";
        case Statut::garde: return "kept";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new status lacks its word.
    return "";
}

BilanLot dresserBilan (const std::vector<FinFichier>& fichiers, const juce::String& dossier, bool interrompu)
{
    int faits = 0, nonConformes = 0, echecs = 0, nonLances = 0, gardes = 0;
    BilanLot b;
    // The header's own line end is trimmed so that two more columns fit on the same line.
    b.csv = enteteCsv().trimEnd() + ",status,reason\r\n";
    for (const auto& f : fichiers)
    {
        switch (f.statut)
        {
            case Statut::fait: ++faits; break;
            // A kept file counts twice, as rendered and as kept: three done, one kept and one
            // failed give "4 of 5 files rendered into DIR; 1 failed, 1 kept from an earlier run".
            case Statut::garde: ++faits, ++gardes; break;
            case Statut::nonConforme: ++faits, ++nonConformes; break; // written, but not what was asked
            case Statut::echoue: ++echecs; break;
            case Statut::nonLance: ++nonLances; break;
        }
        // A row without the reports' figures has the input's name alone among them.
        juce::String ligne = f.csv.isNotEmpty() ? f.csv
                                                : champCsv (sansOctetsEchappes (f.entree)) + juce::String::repeatedString (",", colonnesCsv() - 1);
        b.csv << ligne << "," << champCsv (nomStatut (f.statut)) << "," << champCsv (f.raison) << "\r\n";
    }

    const auto total = juce::String (faits) + " of " + juce::String ((int) fichiers.size()) + " files rendered";
    juce::StringArray autres;
    if (nonConformes > 0)
        autres.add (juce::String (nonConformes) + " not conforming");
    if (echecs > 0)
        autres.add (juce::String (echecs) + " failed");
    if (gardes > 0)
        autres.add (juce::String (gardes) + " kept from an earlier run");
    if (interrompu)
        b.ligne = total + " before the interruption; " + juce::String (nonLances) + " not run";
    else
        b.ligne = total + " into " + lisible (dossier);
    // An interrupted line already has its semicolon before "not run", so the other counts carry on
    // after a comma.
    if (! autres.isEmpty())
        b.ligne << (interrompu ? ", " : "; ") << autres.joinIntoString (", ");

    b.code = interrompu ? outils::codeInterrompu : echecs > 0     ? outils::codeEchec
                                               : nonConformes > 0 ? outils::codeNonConforme
                                                                  : outils::codeReussi;
    return b;
}
}
