/*
 * Turns a decision into one French sentence, taking the first case that fits: capture already
 * loud, gain at its upper end, output held too quiet, then the ordinary result. The second case is
 * a subset of the third, so their order matters.
 */
#include "autoreglage/Explication.h"

#include "autoreglage/Textes.h"

namespace mirelda::autoreglage
{
namespace
{
constexpr double tropBas = -10.5;   // LUFS of output under which a held result calls the mix too quiet
// Gains are multiples of 0.1, so this accepts 24.0 and rejects 23.9 without an exact
// floating-point comparison.
constexpr double auMaximum = 23.95; // dB of gain reported as the +24 dB end
// Half the printed step: 0.04 dB would read "0,0", so it is worded as no reduction at all.
constexpr double ecrasementVisible = 0.05;

/** ", plafond −1 dBTP, " and how much of the peaks goes. */
juce::String fin (const Decision& d)
{
    return ", plafond " + ecrireSigne (-1.0, 0) + " dBTP, "
           + (d.ecrasement >= ecrasementVisible ? ecrireDecimal (d.ecrasement) + texteUtf8 (" dB écrasés au plus")
                                                : texteUtf8 ("aucune crête écrasée"));
}
}

juce::String expliquer (const Decision& d)
{
    const auto sortie = ecrireSigne (d.sortie.sonie, 1);

    if (d.deja)
        return texteUtf8 ("Déjà à ") + ecrireSigne (d.sonieEntree, 1) + " LUFS, plus fort que " + ecrireSigne (-10.0, 0)
               + " : Input laissé à 0 dB" + fin (d)
               + (d.ecrasement > ecrasementTrop ? texteUtf8 (" — c'est trop : baisse le son avant Orvane") : juce::String());

    if (d.limite && d.sortie.sonie < tropBas && d.gain >= auMaximum)
        return texteUtf8 ("Input +24 dB (au maximum) → ") + sortie
               + texteUtf8 (" LUFS : ton mix arrive très bas, monte-le avant Orvane") + fin (d);

    if (d.limite && d.sortie.sonie < tropBas)
        return "Input +" + ecrireDecimal (d.gain) + texteUtf8 (" dB → ") + sortie + " LUFS : pour " + ecrireSigne (-10.0, 0)
               + texteUtf8 (" il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie");

    // A held gain whose output still reaches −10.5 LUFS also ends here, worded like any other
    // result.
    return "Input +" + ecrireDecimal (d.gain) + texteUtf8 (" dB → ") + sortie + " LUFS" + fin (d);
}
}
