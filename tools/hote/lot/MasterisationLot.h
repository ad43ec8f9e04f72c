#pragma once

#include "hote/lot/BilanLot.h"
#include "hote/masterisation/Requete.h"

#include <optional>
#include <vector>

namespace hote
{
struct PlanFichier;

/** A batch: files in, a folder out, with the same settings and target for each. */
struct DemandeLot
{
    Requete commune;                                    // what each file's request holds but its paths (and an album's gain)
    bool album = false;                                 // one gain for all, from their loudness together
    RegleAlbum regleAlbum = RegleAlbum::integree;       // which loudness of the album the gain brings to the target
    bool force = false;                                 // overwrite what is there
    bool reprendre = false;                             // keep what a run of the same settings finished (--resume)
    bool recursif = false;                              // a folder among the inputs: its sub-folders' files too (-r)
    int paralleles = 1;                                 // files at once
    juce::StringArray entrees;                          // full paths (any bytes: see Octets.h)
    juce::File dossier, dossierRapports, dossierImages; // the last two empty when not asked for
};

/** What a batch tells whoever shows it, as it goes; it draws nothing itself. */
class SuiviLot
{
public:
    virtual ~SuiviLot() = default;

    /** Once, before the first child starts: every file's plan, in the batch's order. */
    virtual void planifie (const std::vector<PlanFichier>&) {}

    /** File `i` is `fraction` (0..1) through `etape` ("rendering"). */
    virtual void avance (size_t /*i*/, double /*fraction*/, const juce::String& /*etape*/) {}

    /** File `i` ended as its plan now says; `lignes`: what its child had for the user. */
    virtual void fini (size_t /*i*/, const PlanFichier&, const juce::StringArray& /*lignes*/) {}

    /** The album's files are being measured together. */
    virtual void mesureAlbum (int /*fichiers*/) {}

    /** The album's outcome, in one line ("-14.0 LUFS reached..."). */
    virtual void album (const juce::String& /*ligne*/) {}

    /** A failure that leaves the batch going (a journal line not written): one line. */
    virtual void erreur (const juce::String& /*message*/) {}
};

/** How a batch ended: refused or failed before its summary (`erreur` says why, one line), or
    with its summary, whose exit code is `code`. */
struct IssueLot
{
    int code = 0;
    juce::String erreur;
    std::optional<BilanLot> bilan;
};

/** Renders every file of the batch into its folder under its own name, at most `paralleles` at
    once, each in a process of its own that is handed its request (see Requete): a file that
    fails, or that the batch cannot name an output for, is reported and the others go on. Refuses
    before any work (exit code 2) a folder another batch is writing into, an input among the
    outputs (whatever path leads to it, even with --force), two inputs for one output, and what it
    would write over without --force. With --resume, keeps each file that a finished render of the
    same request wrote whole, as the output folder's journal says. The exit code is dresserBilan's;
    with reports, writes resume.csv beside them. */
IssueLot masteriserLot (const DemandeLot& demande, SuiviLot& suivi);
// A folder among the inputs stands for its audio files (see planifier), whose outputs mirror its
// tree under the output folders; the summary counts the other files it passed over.
}
