#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace hote
{
/** How one file of a batch ended. */
enum class Statut
{
    fait,        // written as asked
    nonConforme, // written, but not what was asked (a target not reached, an input cut short)
    echoue,      // nothing written under its name
    nonLance,    // left by an interruption: not started, or stopped before its end
    garde        // kept, as an earlier run of the same settings wrote it (--resume)
};

/** What resume.csv's status column says of it. */
const char* nomStatut (Statut statut);

/** One file's end, for the batch's summary. */
struct FinFichier
{
    juce::String entree; // its full path
    Statut statut = Statut::nonLance;
    juce::String raison; // one line: why it failed or does not conform; empty when done
    juce::String csv;    // its row of the reports' columns (without CR LF); empty when it has none
};

/** A batch's last words: its summary line, resume.csv's text and its exit code. */
struct BilanLot
{
    juce::String ligne;
    juce::String csv;
    int code = 0;
};

/** The summary of a batch into `dossier`: "R of M files rendered into DIR" (R counting the files
    written as asked, kept ones included), or "R of M files rendered before the interruption; K not
    run", then how many did not conform, failed or were kept. resume.csv has the reports' columns,
    then status and reason, a row for every file (the reports' columns empty for a file that has
    no report). The exit code: 130 when interrupted; else 1 if any file failed, else 3 if any did
    not conform, else 0. */
BilanLot dresserBilan (const std::vector<FinFichier>& fichiers, const juce::String& dossier, bool interrompu);
}
