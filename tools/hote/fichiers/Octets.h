#pragma once

#include "commun/Octets.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/types.h>

namespace hote
{
// The names as bytes, and how to show them, are the tools' common ground: the leader's command
// line and its peers' names go through the same functions.
using outils::depuisOctets, outils::octets, outils::estUtf8, outils::lisible, outils::sansOctetsEchappes;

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
