/*
 * Escapes text so that it fits on one line and restores it, and asks the file system what a path
 * leads to, taking a failed call to mean that nothing is there.
 */
#include "hote/fichiers/Octets.h"

#include <sys/stat.h>

namespace hote
{
juce::String surUneLigne (const juce::String& texte)
{
    // Backslashes are doubled first: done last, this would also double those that the CR and LF
    // escapes bring in.
    return texte.replace ("\\", "\\\\").replace ("\r", "\\r").replace ("\n", "\\n");
}

juce::String depuisUneLigne (const juce::String& ligne)
{
    juce::String s;
    for (int i = 0; i < ligne.length(); ++i)
    {
        const auto c = ligne[i];
        // A lone backslash at the very end has nothing to escape, so it stands for itself.
        if (c != '\\' || i + 1 == ligne.length())
        {
            s << juce::String::charToString (c);
            continue;
        }
        const auto suivant = ligne[++i];
        s << (suivant == 'n' ? "\n" : suivant == 'r' ? "\r"
                                                     : juce::String::charToString (suivant));
    }
    return s;
}

std::optional<Identite> identite (const juce::String& chemin)
{
    struct stat s
    {};
    if (::stat (octets (chemin).c_str(), &s) != 0)
        return std::nullopt;
    return Identite { s.st_dev, s.st_ino };
}

bool existe (const juce::String& chemin)
{
    struct stat s
    {};
    return ::lstat (octets (chemin).c_str(), &s) == 0;
}

bool estDossier (const juce::String& chemin)
{
    struct stat s
    {};
    return ::stat (octets (chemin).c_str(), &s) == 0 && S_ISDIR (s.st_mode);
}
}
