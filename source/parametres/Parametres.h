#pragma once

#include "parametres/Definitions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The five parameters: their IDs, their definitions and the one way the plug-in itself writes
// them. The processor, the auto-adjust, the editor and the network all meet here, below each of
// them, so none of them needs to know the processor.

/** The five automatable parameters, in the order the host sees them. */
juce::AudioProcessorValueTreeState::ParameterLayout creerDisposition();

/** The normalised value that the raw value `brut` stands for once limited to the range and
    snapped to the step; nothing when it is not a finite number (NaN passes any min/max limit). */
std::optional<float> normaliseeDuBrut (const juce::RangedAudioParameter& parametre, float brut);

/** The normalised value `valeur` limited to 0 to 1 and snapped to the step, so that a switch
    takes 0 or 1 and nothing between; nothing when it is not a finite number. */
std::optional<float> normaliseeLegale (const juce::RangedAudioParameter& parametre, float valeur);

/** Writes a raw (plain) value to a parameter the way the host expects an edit from the plug-in:
    limited to the range, snapped to the step, as one begin/set/end gesture. A value that is not
    a finite number is ignored: no gesture, no change. Message thread only. */
void ecrireParametre (juce::RangedAudioParameter& parametre, float valeurBrute);

/** Writes a legal normalised value as one gesture, unless the parameter already holds it: a
    request that changes nothing leaves nothing in the host's undo history or automation.
    Message thread only. */
void ecrireSiChange (juce::RangedAudioParameter& parametre, float normalisee);
