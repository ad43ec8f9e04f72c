#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

// The pieces of every French text that the plug-in and the host show: UTF-8 literals, the minus
// sign and numbers with a decimal comma. The editor and the auto-adjust both write them; this is
// the lowest folder both include.

/** A UTF-8 literal as a String: the French texts carry accents, the minus sign and dashes. */
inline juce::String texteUtf8 (const char* texte) { return juce::String (juce::CharPointer_UTF8 (texte)); }

/** The minus sign U+2212 that negative numbers shown to the user take, in UTF-8: a hyphen is no
    minus sign. */
inline constexpr const char* signeMoins = "\xe2\x88\x92";

/** The digits of |x| with `decimales` decimals, rounded to nearest (0: the shortest general form,
    so 10 gives "10"), with the decimal comma, whatever locale the process runs in. */
inline juce::String texteChiffres (double x, int decimales)
{
    std::ostringstream flux;
    flux.imbue (std::locale::classic());
    if (decimales > 0)
        flux << std::fixed << std::setprecision (decimales);
    flux << std::abs (x);
    return juce::String (flux.str()).replaceCharacter ('.', ',');
}

/** x with `decimales` decimals as texteChiffres() writes them, after the minus sign when x is
    negative, or "+" when it is positive and `plus` is set. A value that rounds to zero is written
    without a sign: −0.04 and +0.04 with one decimal both read "0,0", as −0 does; −0.05 reads
    "−0,1". */
inline juce::String texteNombre (double x, int decimales, bool plus = false)
{
    const auto texte = texteChiffres (x, decimales);
    if (! texte.containsAnyOf ("123456789"))
        return texte;
    if (x < 0.0)
        return texteUtf8 (signeMoins) + texte;
    return plus && x > 0.0 ? "+" + texte : texte;
}
