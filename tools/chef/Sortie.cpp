#include "chef/Sortie.h"

#include <iostream>

namespace chef
{
int echec (const juce::String& message)
{
    // One line, even when a peer's name inside the message holds a newline.
    std::cerr << "orvane-chef: " << lisible (message.replaceCharacters ("\r\n", "  ")) << std::endl;
    return 1;
}

void remarque (const juce::String& message)
{
    std::cerr << "orvane-chef: note: " << lisible (message.replaceCharacters ("\r\n", "  ")) << std::endl;
}

juce::String lisible (const juce::String& texte)
{
    juce::String resultat;
    for (auto c : texte)
        resultat << ((c < 0x20 && c != '\n') || c == 0x7f || (c >= 0x80 && c < 0xa0) ? juce::juce_wchar ('?') : c);
    return resultat;
}
}
