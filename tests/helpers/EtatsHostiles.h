#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

/** Saved states a damaged or hostile project may hand the plug-in, the same for its own
    setStateInformation and for the built module a host loads. */
namespace EtatsHostiles
{
/** The framework's block laid out byte by byte: magic, little-endian length (the text's own
    unless given), the text, a zero byte. */
juce::MemoryBlock bloc (const std::string& texte, uint32_t magie = 0x21324356, int64_t longueur = -1);

/** A state whose root holds `niveaux` nested elements. */
std::string imbrication (int niveaux);

/** JUCE's VST3 wrapper's private section: its value tree holding the host's bypass. */
juce::MemoryBlock sectionPrivee (bool contourne);

/** A state as the VST3 wrapper saves it: the plug-in's block, 8 zero bytes, the private
    section, the size the trailer announces (the section's own unless given), "JUCEPrivateData". */
juce::MemoryBlock avecSectionPrivee (const juce::MemoryBlock& etat, const juce::MemoryBlock& section, int64_t tailleAnnoncee = -1);

struct Cas
{
    std::string nom;
    juce::MemoryBlock bloc;
};

/** Blocks that must change nothing and be refused before anything parses them, each of which
    names a parameter the framework's reader would otherwise set: nested far too deep (300 000
    levels in 2.1 MB, 20 000 in 140 KB, 9 000 within the size allowed, one level past the limit),
    too large, a truncated header, garbage. */
std::vector<Cas> corpsHostiles();
}
