/*
 * Puts a file's checks into one line of words: the verdict gathers those that failed, and each
 * words its own figure or text. Pass flags are read as set, not worked out from the bounds here.
 */
#include "hote/rapport/Verdict.h"

#include <charconv>
#include <cmath>

namespace hote
{
namespace
{
juce::String deuxDecimales (double v)
{
    if (! std::isfinite (v))
        return v < 0.0 ? "-inf" : "inf";
    char texte[64];
    // to_chars writes a point whatever the locale, and no terminating zero, hence the explicit
    // length.
    const auto fin = std::to_chars (texte, texte + sizeof (texte), v, std::chars_format::fixed, 2).ptr;
    const juce::String s (texte, (size_t) (fin - texte));
    // -0.004 rounds to "-0.00"; the sign is dropped.
    return s == "-0.00" ? "0.00" : s;
}
}

juce::String Controle::enMots() const
{
    // A figure missing without a text falls through to "not measured", bounds still listed.
    if (! valeur && texte.isNotEmpty())
        return nom + " " + texte + (passe ? "" : ", wanted " + accepte);
    auto mots = nom + " " + (valeur ? deuxDecimales (*valeur) + " " + unite : juce::String ("not measured"));
    if (bas && haut)
        mots << ", wanted " << deuxDecimales (*bas) << " to " << deuxDecimales (*haut);
    else if (haut)
        mots << ", wanted at most " << deuxDecimales (*haut);
    else if (bas)
        mots << ", wanted at least " << deuxDecimales (*bas);
    return mots;
}

bool Verdict::conforme() const
{
    // With no checks at all, this conforms; unchecked items don't count.
    for (const auto& c : controles)
        if (! c.passe)
            return false;
    return true;
}

juce::String Verdict::ligne() const
{
    juce::StringArray echecs;
    for (const auto& c : controles)
        if (! c.passe)
            echecs.add (c.enMots());
    auto l = juce::String (echecs.isEmpty() ? "conforms" : "does not conform");
    if (profil.isNotEmpty())
        l << " to " << profil;
    if (! echecs.isEmpty())
        l << ": " << echecs.joinIntoString ("; ");
    if (! nonVerifie.isEmpty())
        l << " (unchecked: " << nonVerifie.joinIntoString ("; ") << ")";
    return l;
}
}
