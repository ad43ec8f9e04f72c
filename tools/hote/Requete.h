#pragma once

#include "hote/LigneCommande.h"

#include "autoreglage/Decision.h"
#include "engine/BlocHote.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace hote
{
/** One setting of the plug-in, read once from its id=value: a parameter of the table and its raw
    value in that parameter's units (dB, dBTP, %, 0 or 1), finite. The module limits it to the
    range and snaps it to the step, as it does any value a host sets. */
struct Reglage
{
    juce::String id;
    float brut = 0.0f;
    bool operator== (const Reglage& o) const { return id == o.id && brut == o.brut; }
};

/** Reads the setting `id`=`texte` as the command line gives it; the refusal, one line, when the
    ID is none of the plug-in's or the value is not a number (see lireNombre). */
std::optional<Reglage> lireReglage (const juce::String& id, const juce::String& texte, juce::String& refus);

/** "id=value", the value as the shortest decimal that reads back to the same float. */
juce::String enTexte (const Reglage& r);

/** Sets `r` into `reglages`, where a value given for the same parameter before is replaced: the
    last one given wins, as it did when each was set on the module in turn. */
void poserReglage (std::vector<Reglage>& reglages, const Reglage& r);

/** Everything a render of one file is asked, already read and checked: what a batch hands its
    child, and what a single render runs on. Paths are full, in any bytes (see Octets.h). */
struct Requete
{
    juce::File module, entree, sortie;
    juce::File rapport, image;                        // a JSON report and a picture, when not empty
    int tailleBloc = tailleBlocHote;                  // samples
    std::optional<int> bits;                          // none: 32-bit float where the format allows it, else 24
    std::optional<mirelda::autoreglage::Visee> visee; // a loudness target under the ceiling
    std::optional<double> gain;                       // a fixed gain, dB (with a target: the album's, chosen beforehand)
    double plafond = -1.0;                            // the ceiling, dBTP (the target's too), as the module takes it
    bool automatique = false;                         // Auto's settings first, then `reglages`
    std::vector<Reglage> reglages;                    // one a parameter, in the table's order

    bool operator== (const Requete& o) const;
};

/** The request's part of a render's command line, each value read once into `requete`: the
    module, block, bits, target or preset, gain, ceiling and Auto options (which the parser has
    checked one by one) and the id=value settings in `donnes`; `lot`: the line is a batch's,
    whose --album goes into `album`. The refusal, one line, of what does not hold together or is
    no setting; empty when all is well. */
juce::String depuisLaLigne (const ArgumentsLus& a, const juce::StringArray& donnes, bool lot, Requete& requete, bool& album);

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
    key, a value of the wrong type, a number out of its option's range or not finite, a
    parameter ID the plug-in does not have and a path that is not a full one. */
juce::Result lireRequete (const juce::MemoryBlock& octets, Requete& requete);

/** The same from a file, whose name starts the refusal. */
juce::Result lireRequete (const juce::File& fichier, Requete& requete);
}
