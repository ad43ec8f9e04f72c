#pragma once

#include <juce_core/juce_core.h>

namespace hote
{
/** A signal's expected length cut into columns for a picture: sample p falls in column
    p * nombre / longueur, so the columns share the samples within one. */
struct Colonnes
{
    Colonnes (juce::int64 longueurAttendue, int nombreColonnes)
        : longueur (juce::jmax<juce::int64> (longueurAttendue, 1)), nombre (juce::jmax (nombreColonnes, 1))
    {
    }

    /** The column of a sample in [0, longueur). */
    int colonne (juce::int64 position) const noexcept { return (int) (position * nombre / longueur); }

    /** The first sample of column c (c = nombre gives longueur). */
    juce::int64 debut (int c) const noexcept { return (c * longueur + nombre - 1) / nombre; }

    juce::int64 longueur;
    int nombre;
};
}
