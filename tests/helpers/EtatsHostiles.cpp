/*
 * Builds saved states byte by byte, well-formed or damaged on purpose. bloc puts the framework's
 * header before a text, imbrication supplies nested text for it, and corpsHostiles gathers named
 * cases from both and from raw bytes. avecSectionPrivee appends a private section, such as the one
 * sectionPrivee makes, to a finished block.
 */
#include "helpers/EtatsHostiles.h"
#include "processor/BornesEtat.h"

#include <juce_data_structures/juce_data_structures.h>

namespace EtatsHostiles
{
juce::MemoryBlock bloc (const std::string& texte, uint32_t magie, int64_t longueur)
{
    juce::MemoryOutputStream sortie;
    sortie.writeInt ((int) magie);
    // The length leaves out the closing zero byte; a non-negative argument announces a size that
    // may differ from the text's.
    sortie.writeInt ((int) (longueur >= 0 ? longueur : (int64_t) texte.size()));
    sortie.write (texte.data(), texte.size());
    sortie.writeByte (0);
    return sortie.getMemoryBlock();
}

namespace
{
const std::string entete = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string repeter (const std::string& motif, int n)
{
    std::string s;
    s.reserve (motif.size() * (size_t) n);
    for (int i = 0; i < n; ++i)
        s += motif;
    return s;
}
}

std::string imbrication (int niveaux)
{
    // The parameter follows the nesting, so a parser goes through every level before meeting it.
    return entete + "<ORVANE>" + repeter ("<a>", niveaux) + repeter ("</a>", niveaux) + "<PARAM id=\"entree\" value=\"5\"/></ORVANE>";
}

juce::MemoryBlock sectionPrivee (bool contourne)
{
    juce::ValueTree arbre ("JUCEPrivateData");
    arbre.setProperty ("Bypass", contourne, nullptr);
    juce::MemoryOutputStream sortie;
    arbre.writeToStream (sortie);
    return sortie.getMemoryBlock();
}

juce::MemoryBlock avecSectionPrivee (const juce::MemoryBlock& etat, const juce::MemoryBlock& section, int64_t tailleAnnoncee)
{
    juce::MemoryOutputStream sortie;
    sortie << etat;
    sortie.writeInt64 (0);
    sortie << section;
    // The announced size covers the section alone, not the 8 zero bytes before it.
    sortie.writeInt64 (tailleAnnoncee >= 0 ? tailleAnnoncee : (int64_t) section.getSize());
    sortie << "JUCEPrivateData";
    return sortie.getMemoryBlock();
}

std::vector<Cas> corpsHostiles()
{
    const auto param = std::string ("<PARAM id=\"entree\" value=\"5\"/>");
    // The root counts as a level too: profondeurMaxEtat elements inside it make profondeurMaxEtat
    // + 1.
    std::vector<Cas> cas = {
        { "300 000 nested elements", bloc (imbrication (300000)) },
        { "20 000 nested elements", bloc (imbrication (20000)) },
        { "9 000 nested elements within the size allowed", bloc (imbrication (9000)) },
        { "one level past the limit", bloc (imbrication (profondeurMaxEtat)) },
        { "a flat state of 100 KB", bloc (entete + "<ORVANE>" + repeter (" ", 100000) + param + "</ORVANE>") },
        { "magic number alone", juce::MemoryBlock ("\x56\x43\x32\x21", 4) },
        { "header cut short", juce::MemoryBlock ("\x56\x43\x32\x21\x10\x00\x00", 7) },
        { "header and no text", juce::MemoryBlock ("\x56\x43\x32\x21\x10\x00\x00\x00", 8) },
    };
    juce::Random aleatoire (17);
    juce::MemoryBlock bruit (4096);
    aleatoire.fillBitsRandomly (bruit.getData(), bruit.getSize());
    cas.push_back ({ "4 KB of random bytes", bruit });
    // The case above holds its own copy, so overwriting the first 8 bytes leaves it intact. The
    // length written here reads 0x0f00 = 3840 in little-endian, which fits in the 4088 bytes after
    // the header.
    bruit.copyFrom ("\x56\x43\x32\x21\x00\x0f\x00\x00", 0, 8);
    cas.push_back ({ "random bytes after the magic number", bruit });
    return cas;
}
}
