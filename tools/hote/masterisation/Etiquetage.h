#pragma once

// The tag command's work: each file measured as the host reads it, and its loudness tags written
// in place without touching its audio.
#include "hote/fichiers/EtiquettesSonie.h"
#include "hote/masterisation/RegleAlbum.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace hote
{
/** A file's loudness as its tags need it, with its blocks for an album's. */
struct MesureFichier
{
    MesureSonie sonie;         // integrated loudness by the plug-in's meter, true peak by libebur128's
    std::vector<double> blocs; // the meter's block powers, pooled for an album
};

/** Decodes `fichier` with the host's reader and measures it (a mono file as one channel, or
    counted twice with `doubleMono`). Fails, in one line naming `nom`, on a file the reader
    refuses, one that is damaged or cut short, and a silent one. */
juce::Result mesurerPourEtiquettes (const juce::File& fichier, const juce::File& nom, bool doubleMono, MesureFichier& mesure);

/** An album's figures by its rule: the pooled loudness of all its blocks, or its loudest file's;
    its peak is the largest of its files'. */
MesureSonie mesureAlbum (const std::vector<MesureFichier>& fichiers, RegleAlbum regle);

/** What tagging one file came to. */
struct IssueEtiquetage
{
    juce::File fichier;
    juce::Result resultat = juce::Result::ok();
    SonieEtiquetee sonie;
    BilanEtiquettes bilan; // the keys written
};

/** Tags every file in place: each is copied to a hidden temporary beside it (its permissions
    kept), measured there, tagged there, and renamed over the original only when whole, so that
    a failure leaves it byte for byte as it was. With r128 an Opus file's header gain is set to 0
    first, so that the tags alone carry the normalisation, and the file is measured as it will
    then play. With `album` the files are one album: all are measured before any is tagged, and
    one that cannot be measured fails them all. Results in the files' order. */
std::vector<IssueEtiquetage> etiqueterEnPlace (const std::vector<juce::File>& fichiers, SchemaSonie schema,
                                               std::optional<RegleAlbum> album, bool doubleMono = false);
}
