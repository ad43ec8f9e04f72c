#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/types.h>

namespace hote
{
/** File names as the system holds them: bytes, which need not be UTF-8. The host reads each word
    of its command line into a juce::String without losing a byte: what is not UTF-8 is kept as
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

/** A text on one line for a child's report to its parent, and back: backslashes, CR and LF as
    \\, \r and \n. */
juce::String surUneLigne (const juce::String& texte);
juce::String depuisUneLigne (const juce::String& ligne);

/** What tells one file from another whatever path leads to it: its device and inode. */
struct Identite
{
    dev_t appareil = 0;
    ino_t inode = 0;
    bool operator== (const Identite& o) const { return appareil == o.appareil && inode == o.inode; }
};

/** The identity of the file `chemin` leads to (through any link), or none when nothing is there. */
std::optional<Identite> identite (const juce::String& chemin);

/** Whether anything is there under that name, a dangling link included (a rename would replace it). */
bool existe (const juce::String& chemin);

/** Whether `chemin` is a folder (through links). */
bool estDossier (const juce::String& chemin);
}
