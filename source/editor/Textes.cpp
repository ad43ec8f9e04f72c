#include "editor/Textes.h"

#include <cmath>

juce::Font policeEtiquette (float hauteur)
{
    juce::Font police (juce::Font::getDefaultSansSerifFontName(), hauteur, juce::Font::bold);
    police.setExtraKerningFactor (0.14f);
    return police;
}

juce::Font policeChiffres (float hauteur, int style)
{
    return { juce::Font::getDefaultMonospacedFontName(), hauteur, style };
}

juce::String texteDecimal (double x)
{
    // A negative x keeps the hyphen the framework's writing gave it: the editor writes with this
    // only values that are never negative (gains, reductions, latencies) and magnitudes.
    return (std::signbit (x) ? "-" : "") + texteChiffres (x, 1);
}

juce::String texteSigne (double x)
{
    const juce::String signe = x > 0.0 ? "+" : x < 0.0 ? texteUtf8 (signeMoins)
                                                       : juce::String();
    return signe + texteChiffres (x, 1);
}
