#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace hote
{
/** One check of a file against what it is delivered to: a figure measured on the file as
    written and the bound it is held to, or a text (its format) and what is accepted. */
struct Controle
{
    juce::String nom;                // "loudness", "true peak", "format"...
    std::optional<double> valeur;    // the figure measured, in `unite`; none for a text, or when unmeasurable
    juce::String texte;              // what was measured, for a check of words ("MP3 mp3 192 kbit/s CBR, 44100 Hz")
    juce::String unite;              // "LUFS", "dBTP", "dB", "s"
    std::optional<double> bas, haut; // the figure's bounds, inclusive; none where it has no bound that side
    juce::String accepte;            // for a check of words: what is accepted
    bool passe = false;

    /** "loudness -16.20 LUFS, wanted -15.00 to -13.00": the check in words, numbers to 2 decimals. */
    juce::String enMots() const;
};

/** A file's verdict: each check of its profile (or the target and ceiling asked, without one),
    and what the profile leaves unchecked. */
struct Verdict
{
    juce::String profil; // empty: the render's own target and ceiling
    std::vector<Controle> controles;
    juce::StringArray nonVerifie; // what the profile asks that nothing here measures

    bool conforme() const;

    /** The file's line: "conforms", or "does not conform: " and its failing checks in words,
        with " to PROFILE" after the verb when it has one; what is left unchecked after. */
    juce::String ligne() const;
};
}
