#pragma once

#include "hote/Rendu.h"

#include "autoreglage/Decision.h"

#include <optional>

namespace hote
{
/** A batch: files in, a folder out, with the same settings and target for each. */
struct DemandeLot
{
    juce::File module;
    OptionsRendu options;                             // block size, bits, the id=value settings
    std::optional<mirelda::autoreglage::Visee> visee; // a loudness target under a ceiling
    std::optional<double> gain;                       // a fixed gain, dB
    double plafond = -1.0;                            // the ceiling, dBTP (the target's too)
    bool album = false;                               // one gain for all, from their loudness together
    bool automatique = false;                         // Auto's settings for each file
    bool force = false;                               // overwrite what is there
    int paralleles = 1;                               // files at once
    juce::StringArray entrees;                        // full paths
    juce::File dossier, dossierRapports, dossierImages; // the last two empty when not asked for
};

/** Renders every file of the batch into its folder under its own name, at most `paralleles` at
    once, each in a process of its own: a file that fails is reported and the others go on. Refuses
    before any work (exit code 2) what the batch would write over without --force, or twice;
    returns 1 if any file failed. With reports, writes resume.csv beside them. */
int rendreLot (const DemandeLot& demande);
}
