#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace hote
{
/** One file a batch wrote, as it stood when it was complete. */
struct SortieJournal
{
    juce::String chemin; // full path (any bytes; see Octets.h)
    juce::int64 taille = 0;
    juce::int64 modifie = 0; // modification time, ns since the epoch
    bool operator== (const SortieJournal& o) const { return chemin == o.chemin && taille == o.taille && modifie == o.modifie; }
};

/** One input rendered to its end: the settings it was rendered with and every file it wrote, with
    its line of the batch's summary. */
struct LigneJournal
{
    juce::String empreinte;             // a hash of the request's settings and the input's size and time
    std::vector<SortieJournal> sorties; // the audio first
    juce::String csv;                   // its row of resume.csv, without the status
    bool conforme = true;               // written as asked: a rerun may keep it (see intacte)
};

/** The hidden journal of an output folder: a line appended and made durable by the batch as each
    child ends with its outputs complete, so that a rerun with --resume knows what it may keep.
    Only size and modification time are checked, not the bytes: an output edited in place to the
    same size within the same nanosecond would pass. */
class Journal
{
public:
    static constexpr const char* nom = ".orvane-hote.journal";

    explicit Journal (const juce::File& dossier) : fichier (dossier.getChildFile (nom)) {}

    /** Reads what the journal holds (nothing when it is not there); the last line of an output wins. */
    juce::Result lire();

    /** Appends the line and fsyncs the journal. */
    juce::Result noter (const LigneJournal& ligne);

    /** The line under which these outputs were written by a render of the same settings, when
        every one of them is there as it was then and they were what was asked (a file that did
        not conform is rendered again, and says so again); else null. */
    const LigneJournal* intacte (const juce::String& empreinte, const juce::StringArray& sorties) const;

    /** Whether the journal has this file, as it is now, among a render's outputs of these
        settings. */
    bool connait (const juce::String& empreinte, const juce::String& chemin) const;

    /** The size and time of the file at that path, or none. */
    static std::optional<SortieJournal> constater (const juce::String& chemin);

private:
    juce::File fichier;
    std::map<juce::String, LigneJournal> lignes; // by the audio output's path
};
}
