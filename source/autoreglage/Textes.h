#pragma once

#include "parametres/TexteFrancais.h"

namespace mirelda::autoreglage
{
/** x with one decimal and a decimal comma ("4,5"); for values that are never negative. */
inline juce::String ecrireDecimal (double x) { return texteNombre (x, 1); }

/** x with d decimals (d = 0: the shortest general form, "10") and a decimal comma, signed "+" or
    "−" (U+2212) only when a non-zero digit shows: −0.04 with one decimal reads "0,0". */
inline juce::String ecrireSigne (double x, int d) { return texteNombre (x, d, true); }
}
