#pragma once

#include <juce_graphics/juce_graphics.h>

/** The bold, letter-spaced face of every upper-case title and caption on the faceplate: the
    default sans-serif at this height, each letter followed by 14 % of the height. */
juce::Font policeEtiquette (float hauteur);

/** The face of the numbers that change under the eye (knob values, meter readings, the ghost
    count): the default monospaced, so digits keep their places. */
juce::Font policeChiffres (float hauteur, int style);

/** The minus sign U+2212 that negative numbers shown to the user take, in UTF-8. */
inline constexpr const char* signeMoins = "\xe2\x88\x92";

/** x with one decimal and a decimal comma: 2.94 gives "2,9", 12 gives "12,0". */
juce::String texteDecimal (double x);

/** texteDecimal of |x| after "+" for x > 0 or the minus sign U+2212 for x < 0: −1 gives "−1,0",
    0 gives "0,0". */
juce::String texteSigne (double x);

/** A UTF-8 literal as a String: the French texts carry accents, the minus sign and dashes. */
inline juce::String texteUtf8 (const char* texte) { return juce::String (juce::CharPointer_UTF8 (texte)); }
