#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

/** Reads a raw parameter value typed or stored as text: the whole text (spaces around it aside)
    must be one finite number that fits a float. "nan", "inf", "1e999", "abc", "3dB" and ""
    are not numbers, where a lenient conversion would give NaN or an arbitrary 0. */
inline std::optional<float> lireNombre (const juce::String& texte)
{
    const auto octets = texte.trim().toStdString();
    char* fin = nullptr;
    const double v = std::strtod (octets.c_str(), &fin);
    if (octets.empty() || fin != octets.c_str() + octets.size() || ! std::isfinite (v)
        || std::abs (v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return (float) v;
}
