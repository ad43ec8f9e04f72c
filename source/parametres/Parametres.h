#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The five parameters: their IDs, their definitions and the one way the plug-in itself writes
// them. The processor, the auto-adjust, the editor and the network all meet here, below each of
// them, so none of them needs to know the processor.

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

/** The five automatable parameters, in the order the host sees them. */
juce::AudioProcessorValueTreeState::ParameterLayout creerDisposition();

/** Writes a raw (plain) value to a parameter the way the host expects an edit from the plug-in:
    limited to the range, snapped to the step, as one begin/set/end gesture. A value that is not
    a finite number is ignored: no gesture, no change. Message thread only. */
void ecrireParametre (juce::RangedAudioParameter& parametre, float valeurBrute);

/** As `ecrireParametre`, from a normalised value, limited to 0 to 1. */
void ecrireValeurNormalisee (juce::RangedAudioParameter& parametre, float valeur);
