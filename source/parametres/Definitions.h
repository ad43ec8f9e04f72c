#pragma once

#include <cmath>
#include <string_view>

// The five parameters as plain data: what the plug-in declares to the host, and what a leader
// needs to know of them without the plug-in's framework (to predict how an instance limits and
// snaps a value it is sent, and to print values at their precision).

// Every part of the plug-in (engine snapshot, auto-adjust, network, saved state) refers to the
// parameters by these names, and hosts store them in projects, so they never change.
namespace ids
{
inline constexpr const char* entree = "entree";
inline constexpr const char* plafond = "plafond";
inline constexpr const char* caractere = "caractere";
inline constexpr const char* douceur = "douceur";
inline constexpr const char* delta = "delta";
}

struct DefinitionParametre
{
    const char* id;
    const char* nom;
    float debut, fin, pas, defaut; // raw values; a switch goes from 0 to 1 in one step
    const char* unite;
    bool interrupteur;
    int decimales; // those of the step: how the host shows the value

    /** A raw value limited to the range and snapped to the step, in the float arithmetic the
        framework's ranges use. */
    float legale (float brut) const noexcept
    {
        const float v = debut + pas * std::floor ((brut - debut) / pas + 0.5f);
        return v <= debut ? debut : (v >= fin ? fin : v);
    }

    /** The raw value of a normalised one, limited to 0 to 1 and snapped. */
    float depuisNormalisee (float valeur) const noexcept
    {
        const float v = valeur < 0.0f ? 0.0f : (valeur > 1.0f ? 1.0f : valeur);
        return legale (debut + v * (fin - debut));
    }
};

/** In the order the host sees them. */
inline constexpr DefinitionParametre definitionsParametres[] = {
    { ids::entree, "Input", 0.0f, 24.0f, 0.1f, 0.0f, "dB", false, 1 },
    { ids::plafond, "Ceiling", -6.0f, 0.0f, 0.1f, -1.0f, "dBTP", false, 1 },
    { ids::caractere, "Clip / Limit", 0.0f, 100.0f, 1.0f, 50.0f, "%", false, 0 },
    { ids::douceur, "Soft", 0.0f, 100.0f, 1.0f, 30.0f, "%", false, 0 },
    { ids::delta, "Delta", 0.0f, 1.0f, 1.0f, 0.0f, "", true, 0 },
};

/** The definition of the parameter with that ID, or null. */
inline constexpr const DefinitionParametre* definitionParametre (std::string_view id) noexcept
{
    for (const auto& d : definitionsParametres)
        if (id == d.id)
            return &d;
    return nullptr;
}
