#pragma once

#include "hote/Requete.h"

namespace hote
{
/** A batch: files in, a folder out, with the same settings and target for each. */
struct DemandeLot
{
    Requete commune;                                  // what each file's request holds but its paths (and an album's gain)
    bool album = false;                               // one gain for all, from their loudness together
    bool force = false;                               // overwrite what is there
    bool reprendre = false;                           // keep what a run of the same settings finished (--resume)
    int paralleles = 1;                               // files at once
    juce::StringArray entrees;                        // full paths (any bytes: see Octets.h)
    juce::File dossier, dossierRapports, dossierImages; // the last two empty when not asked for
};

/** Renders every file of the batch into its folder under its own name, at most `paralleles` at
    once, each in a process of its own that is handed its request (see Requete): a file that fails, or that the batch cannot name an output
    for, is reported and the others go on. Refuses before any work (exit code 2) a folder another
    batch is writing into, an input among the outputs (whatever path leads to it, even with
    --force), two inputs for one output, and what it would write over without --force. With
    --resume, keeps each file that a finished render of the same request wrote whole, as the
    output folder's journal says. Returns the exit code dresserBilan gives; with reports, writes
    resume.csv beside them. */
int rendreLot (const DemandeLot& demande);
}
