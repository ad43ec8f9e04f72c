#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

/** Reads a raw parameter value typed or stored as text: the whole text (spaces around it and
    one leading '+' aside) must be one finite decimal number that fits a float. "nan", "inf",
    "1e999", "abc", "3dB" and "" are not numbers, where a lenient conversion would give NaN or an
    arbitrary 0. The decimal separator is always '.', whatever locale the host process runs in:
    a host that set a comma-decimal LC_NUMERIC must still read the projects it saved. */
inline std::optional<float> lireNombre (const juce::String& texte)
{
    const auto octets = texte.trim().toStdString();
    const char* debut = octets.data();
    const char* const fin = debut + octets.size();
    if (debut != fin && *debut == '+' && debut + 1 != fin && debut[1] != '-')
        ++debut;

    double v = 0.0;
    const auto [arret, erreur] = std::from_chars (debut, fin, v);
    if (debut == fin || erreur != std::errc() || arret != fin || ! std::isfinite (v)
        || std::abs (v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return (float) v;
}

/** A whole number written with decimal digits only, up to nine of them (no sign, no spaces);
    nothing otherwise. */
inline std::optional<int> lireEntier (const juce::String& texte)
{
    if (texte.isEmpty() || texte.length() > 9 || ! texte.containsOnly ("0123456789"))
        return std::nullopt;
    return texte.getIntValue();
}
