#include "autoreglage/Textes.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace mirelda::autoreglage
{
namespace
{
/** Fixed notation with d decimals, or the general form for d = 0, whatever the user's locale,
    with the decimal comma of the French texts. */
juce::String formater (double x, int d)
{
    std::ostringstream flux;
    flux.imbue (std::locale::classic());
    if (d > 0)
        flux << std::fixed << std::setprecision (d);
    flux << x;
    return juce::String (flux.str()).replaceCharacter ('.', ',');
}
}

juce::String ecrireDecimal (double x)
{
    return formater (x, 1);
}

juce::String ecrireSigne (double x, int d)
{
    const auto texte = formater (std::abs (x), d);
    if (! texte.containsAnyOf ("123456789"))
        return texte;
    if (x > 0.0)
        return "+" + texte;
    if (x < 0.0)
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + texte;
    return texte;
}
}
