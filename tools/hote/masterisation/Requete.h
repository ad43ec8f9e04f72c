#pragma once

#include "hote/fichiers/Dither.h"
#include "hote/fichiers/EtiquettesSonie.h"
#include "hote/hebergement/Reglage.h"
#include "hote/masterisation/RegleAlbum.h"

#include "commun/LigneCommande.h"

#include "autoreglage/Decision.h"
#include "engine/BlocHote.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace hote
{
/** The album a batch's file is one of, as the batch decided its one gain: for the file's report. */
struct AlbumDecide
{
    RegleAlbum regle = RegleAlbum::integree;
    double sonie = 0.0; // LUFS: the album's loudness by its rule, at its gain, as the engine's runs foresee it
    juce::String ligne; // the batch's line on it ("-14.0 LUFS reached...")
    bool operator== (const AlbumDecide& o) const { return regle == o.regle && sonie == o.sonie && ligne == o.ligne; }
};

/** Everything a render of one file is asked, already read and checked: what a batch hands its
    child, and what a single render runs on. Paths are full, in any bytes (see Octets.h). */
struct Requete
{
    juce::File module, entree, sortie;
    juce::File rapport, image;                        // a JSON report and a picture, when not empty
    int tailleBloc = tailleBlocHote;                  // samples
    std::optional<int> bits;                          // none: the input's depth for an integer input, else 24
    ModeDither dither = ModeDither::tpdf;             // how an integer output is reduced
    std::optional<int> taux;                          // Hz the input is converted to before the plug-in; none: its own
    bool doubleMono = false;                          // a mono input's loudness measured as two speakers play it
    bool sansEtiquettes = false;                      // the output carries none of the input's tags
    juce::String codec, debit;                        // --codec and --bitrate; empty: the container's and the codec's defaults
    std::optional<mirelda::autoreglage::Visee> visee; // a loudness target under the ceiling
    std::optional<double> gain;                       // a fixed gain, dB (with a target: the album's, chosen beforehand)
    double plafond = -1.0;                            // the ceiling, dBTP (the target's too), as the module takes it
    bool automatique = false;                         // Auto's settings first, then `reglages`
    std::vector<Reglage> reglages;                    // one a parameter, in the table's order
    std::optional<SchemaSonie> etiquettesSonie;       // the output's loudness tags (--tags)
    std::optional<AlbumDecide> album;                 // the album whose gain `gain` is
    juce::String profil;                              // the delivery profile the verdict checks (see Profils.h); empty: none
    juce::StringArray codecsApercu;                   // --preview-codec's texts ("vorbis:q5"), or the profile's codecs to check: a lossless output held under the ceiling through them

    bool operator== (const Requete& o) const;
};

/** The request as one line of JSON, the same text for the same request: its keys in one order,
    settings in the table's, numbers as the shortest decimals that read back to the same double
    (floats: to the same float), and a path's bytes that are not UTF-8 as the escapes \udc80 to
    \udcff. Nothing absent is left out: a missing report is null. */
juce::String enJson (const Requete& requete);

/** The longest request read: far beyond four full paths escaped byte by byte and the settings. */
inline constexpr size_t tailleMaxRequete = 1 << 20;

/** Reads a request from its JSON (a file's bytes, untrusted): one object of the keys enJson
    writes, "module", "input" and "output" required, any other absent or null when not asked.
    Refuses, in one line without the file's name, what is not UTF-8 JSON, an unknown or repeated
    key, a value of the wrong type, a number out of the range of the option of `rendu` (the
    render command's table) that sets it or not finite, a parameter ID the plug-in does not have
    and a path that is not a full one. */
juce::Result lireRequete (const juce::MemoryBlock& octets, const outils::Commande& rendu, Requete& requete);

/** The same from a file, whose name starts the refusal. */
juce::Result lireRequete (const juce::File& fichier, const outils::Commande& rendu, Requete& requete);
}
