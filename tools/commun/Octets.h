#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace outils
{
/** File names as the system holds them: bytes, which need not be UTF-8. The tools read each word
    of their command lines into a juce::String without losing a byte: what is not UTF-8 is kept as
    one of the code points U+DC80 to U+DCFF per byte (the "surrogate escape" of other tools), which
    octets() gives back. JUCE's own file calls take the UTF-8 of a name, so such a name reaches
    the system only through these functions. */
juce::String depuisOctets (const std::string& octets);

/** The bytes that `texte` stands for: UTF-8, and each escaped byte as itself. */
std::string octets (const juce::String& texte);

/** Whether `texte` holds no escaped byte, so that JUCE's calls reach the file it names. */
bool estUtf8 (const juce::String& texte);

/** `texte` for a terminal or a log: control characters and escaped bytes as \xNN (a line break in
    a name never breaks the line that shows it). */
juce::String lisible (const juce::String& texte);

/** `texte` as valid UTF-8 for a file meant to be text (a CSV, a JSON): each escaped byte as
    \xNN, the rest as it is. */
juce::String sansOctetsEchappes (const juce::String& texte);
}
