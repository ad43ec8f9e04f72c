#pragma once

#include "autoreglage/Auto.h"

#include <juce_core/juce_core.h>

// The editor's French texts that depend on a value: the knobs' readings, the meter numbers, the
// status line, the ghost-peak panel and the Auto key's caption.

juce::String texteEntree (double decibels);     // "+6,0 dB"
juce::String textePlafond (double dbtp);        // "−1,0 dBTP"
juce::String texteCaractere (double pourcents); // "tout au clip", "70 clip · 30 limit", "tout au limiteur"
juce::String texteDouceur (double pourcents);   // "30 %"

/** A held level over a meter: "—" near the floor, else signed with one decimal. */
juce::String texteNiveau (double decibels);

/** A held reduction: "0" under 0.05 dB (no sign), else "−" and one decimal. */
juce::String texteReduction (double decibels);

/** The status line: held reductions, oversampling factor and latency (5,0 ms before the host
    gives a sample rate), after the delta warning when delta is on. */
juce::String texteEtat (double clipMaintien, double limitMaintien, int nbEtages, int latence, double tauxEchantillonnage,
                        bool delta);

/** "sur 1 dépassement du plafond": 0 and 1 take the singular. */
juce::String texteDepassements (int depassements);

/** How much of the capture is filled, 0 to 1 (0 while the capture has no size). */
float progressionAuto (int position, int capacite);

/** The caption's font height: long captions take the smaller face so they fit the key. */
float hauteurLegendeAuto (const juce::String& legende);

/** The Auto key's caption for the controller's state and capture; counts the listening's
    remaining seconds down while samples arrive. */
juce::String legendeAuto (mirelda::autoreglage::Auto::Etat etat, int position, int capacite);
