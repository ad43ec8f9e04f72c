/*
 * Builds the French summary by testing three special cases in order, then falling back to the
 * plain sentence. The figures come from the Decision as it stands; nothing is computed anew. Three
 * of the four sentences end with fin, which adds the ceiling and the peaks removed.
 */
#include "autoreglage/Explication.h"

#include "autoreglage/Textes.h"

namespace mirelda::autoreglage
{
namespace
{
constexpr double tropBas = -10.5;      // LUFS of output under which a held result calls the mix too quiet
// Gains are multiples of 0.1 dB, so 24.0 passes and 23.9 does not, whatever the rounding error.
constexpr double auMaximum = 23.95;    // dB of gain reported as the +24 dB end
// A smaller value would print as "0,0": 0.04 is worded as no peak crushed instead.
constexpr double ecrasementVisible = 0.05;

juce::String utf8 (const char* texte)
{
    return juce::String (juce::CharPointer_UTF8 (texte));
}

/** ", plafond −1 dBTP, " and how much of the peaks goes. */
juce::String fin (const Decision& d)
{
    return ", plafond " + ecrireSigne (-1.0, 0) + " dBTP, "
           + (d.ecrasement >= ecrasementVisible ? ecrireDecimal (d.ecrasement) + utf8 (" dB écrasés au plus")
                                                : utf8 ("aucune crête écrasée"));
}
}

juce::String expliquer (const Decision& d)
{
    const auto sortie = ecrireSigne (d.sortie.sonie, 1);

    if (d.deja)
        return utf8 ("Déjà à ") + ecrireSigne (d.sonieEntree, 1) + " LUFS, plus fort que " + ecrireSigne (-10.0, 0)
               + " : Input laissé à 0 dB" + fin (d)
               + (d.ecrasement > ecrasementTrop ? utf8 (" — c'est trop : baisse le son avant Orvane") : juce::String());

    if (d.limite && d.sortie.sonie < tropBas && d.gain >= auMaximum)
        return utf8 ("Input +24 dB (au maximum) → ") + sortie
               + utf8 (" LUFS : ton mix arrive très bas, monte-le avant Orvane") + fin (d);

    // Only gains under 23.95 dB get here, the case above having taken the rest. The sentence names
    // the peak limit itself, so fin is left out.
    if (d.limite && d.sortie.sonie < tropBas)
        return "Input +" + ecrireDecimal (d.gain) + utf8 (" dB → ") + sortie + " LUFS : pour " + ecrireSigne (-10.0, 0)
               + utf8 (" il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie");

    return "Input +" + ecrireDecimal (d.gain) + utf8 (" dB → ") + sortie + " LUFS" + fin (d);
}
}
