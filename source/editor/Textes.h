#pragma once

#include "parametres/TexteFrancais.h"

#include <juce_graphics/juce_graphics.h>

/** The bold, letter-spaced face of every upper-case title and caption on the faceplate: the
    default sans-serif at this height, each letter followed by 14 % of the height. */
juce::Font policeEtiquette (float hauteur);

/** The face of the numbers that change under the eye (knob values, meter readings, the ghost
    count): the default monospaced, so digits keep their places. */
juce::Font policeChiffres (float hauteur, int style);

/** x with one decimal and a decimal comma: 2.94 gives "2,9", 12 gives "12,0"; a negative x
    after a hyphen, as the framework writes it (−1 gives "-1,0"). */
juce::String texteDecimal (double x);

/** texteDecimal of |x| after "+" for x > 0 or the minus sign U+2212 for x < 0: −1 gives "−1,0",
    0 gives "0,0". Unlike texteNombre, the sign is the value's even where no digit shows it: the
    meters' held peaks say on which side of 0 dBFS they lie, so a hair under reads "−0,0" and an
    over by a hair "+0,0". */
juce::String texteSigne (double x);
