#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The five parameter IDs. Every part of the plug-in (engine snapshot, auto-adjust, network,
// saved state) refers to the parameters by these names, so they never change.
namespace ids
{
inline constexpr const char* entree = "entree";
inline constexpr const char* plafond = "plafond";
inline constexpr const char* caractere = "caractere";
inline constexpr const char* douceur = "douceur";
inline constexpr const char* delta = "delta";
}

/** The type of the saved state's root element, and the value tree's identifier. */
inline constexpr const char* typeEtat = "ORVANE";

/** Writes a raw (plain) value to a parameter the way the host expects an edit from the plug-in:
    limited to the range, snapped to the step, as one begin/set/end gesture. Message thread only. */
void ecrireParametre (juce::RangedAudioParameter& parametre, float valeurBrute);
