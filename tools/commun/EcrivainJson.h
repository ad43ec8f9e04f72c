#pragma once

#include "reseau/Messages.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace outils
{
/** JSON written field by field: the framework prints every double with 17 digits (0.8333333
    becomes 0.8333333000000001), where a user wants the value as the tool shows it. A number is
    given as its text, already written; none writes null. */
class EcrivainJson
{
public:
    EcrivainJson& ouvrir (char c)
    {
        virgule();
        texte << c;
        premier = true;
        return *this;
    }
    EcrivainJson& fermer (char c)
    {
        texte << c;
        premier = false;
        return *this;
    }
    EcrivainJson& cle (const char* nom)
    {
        virgule();
        texte << '"' << nom << "\": ";
        premier = true;
        return *this;
    }
    EcrivainJson& chaine (const juce::String& s) { return brut (mirelda::reseau::texteJson (s)); }
    EcrivainJson& nombre (const std::optional<juce::String>& n) { return brut (n ? *n : juce::String ("null")); }
    juce::String fin() const { return texte; }

private:
    EcrivainJson& brut (const juce::String& s)
    {
        virgule();
        texte << s;
        premier = false;
        return *this;
    }
    void virgule()
    {
        if (! premier)
            texte << ", ";
    }

    juce::String texte;
    bool premier = true;
};
}
