#pragma once

#include "hote/lot/BilanLot.h"
#include "hote/lot/MasterisationLot.h"

#include <optional>
#include <vector>

namespace hote
{
class Journal;

inline constexpr const char* nomResume = "resume.csv";

/** What one input of the batch writes, and what its child is given: the same paths, or, for a
    name that is not UTF-8 (which JUCE's file calls cannot reach), hidden aliases beside the
    outputs that the batch renames to the real names once the child is done. */
struct PlanFichier
{
    juce::File entree, sortie, rapport, image;
    juce::File entreeEnfant, sortieEnfant, rapportEnfant, imageEnfant;
    juce::String nom;       // how the batch's lines name it: its path under the folder it was found in, or its name
    juce::String refus;     // why the batch cannot render it; empty when it can
    juce::String empreinte; // the hash of its request, for the journal
    Statut statut = Statut::nonLance;
    juce::String raison, csv;

    bool alias() const { return entreeEnfant != entree; }

    /** Its outputs, the audio first. */
    juce::StringArray sorties() const
    {
        juce::StringArray s;
        for (const auto& f : { sortie, rapport, image })
            if (f != juce::File())
                s.add (f.getFullPathName());
        return s;
    }
};

/** The batch's plan for each input, in their order: its outputs, the journal's hash of its
    settings, and why it cannot be rendered when it cannot (an output that cannot be written, a
    folder that cannot be read: such a plan is failed already). A folder among the inputs stands
    for its audio files (and its sub-folders', with `recursif`), in the order of their names, each
    with its outputs at the same path under the output folders; hidden files and those that are
    not audio (see estAudio) are passed over, and counted in `passes`. */
std::vector<PlanFichier> planifier (const DemandeLot& demande, int* passes = nullptr);

/** Whether a file found in a batch's folder is one of its inputs: FFmpeg finds audio in it
    (whatever its name), or its extension is one an audio file has (so that a damaged one fails
    on its line with its reason, where it would else pass unseen). */
bool estAudio (const juce::String& chemin);

/** The folders under the batch's own that its plans write into, each once, every one after the
    folder it is in: made and locked as the batch's own are. */
std::vector<juce::File> sousDossiers (const DemandeLot& demande, const std::vector<PlanFichier>& plans);

/** The request of the child that renders one file as the batch asks: the batch's common one on
    the plan's paths for the child, with the album's gain when there is one. */
Requete requeteEnfant (const DemandeLot& demande, const PlanFichier& plan, std::optional<double> gainAlbum);

/** The folders of the batch, each once (a report folder may be the output folder). */
std::vector<juce::File> dossiersDuLot (const DemandeLot& demande);

/** The refusal of the folders themselves: not UTF-8, a file, a report or picture folder with the
    extension of a file; empty when none. */
juce::String refusDossiers (const DemandeLot& demande);

/** The refusal of a batch that would write twice to one place, over one of its inputs (by the
    file itself, whatever path leads to it, even with --force), or over what is there without
    --force (with --resume, but for what the journal knows of the same settings); empty when none.
    Run with the folders locked, so that nothing the check passes appears before the batch ends. */
juce::String verifierLot (const DemandeLot& demande, const std::vector<PlanFichier>& plans, const Journal& journal);
}
