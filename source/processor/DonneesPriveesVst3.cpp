// The private section JUCE's VST3 wrapper keeps at the end of a state, checked before the
// wrapper's own reader (ValueTree::readFromData) goes near it.
#include "processor/DonneesPriveesVst3.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
constexpr char identifiant[] = "JUCEPrivateData";
constexpr std::uint64_t tailleIdentifiant = sizeof (identifiant) - 1;
constexpr std::uint64_t tailleChamp = 8; // the section's size, and the zero bytes before the section

// A reader of the wrapper's value tree that consumes exactly what the framework's would
// (InputStream::readString, readCompressedInt, var::readFromStream), and refuses any count that
// the bytes left cannot hold: there the framework would reserve room for 2^31 children, or loop
// 2^31 times over an exhausted stream.
class Arbre
{
public:
    Arbre (const std::uint8_t* debut, std::uint64_t n) noexcept : p (debut), fin (debut + n) {}

    bool lisible() noexcept
    {
        int nbProprietes = 0, nbEnfants = 0;
        if (! chaine() || ! entierCompresse (nbProprietes) || nbProprietes < 0 || nbProprietes > fin - p)
            return false;
        for (int i = 0; i < nbProprietes; ++i)
            if (! chaine() || ! valeur())
                return false;
        // The wrapper's tree has no children; none is read, so the reader cannot recurse.
        return entierCompresse (nbEnfants) && nbEnfants == 0;
    }

private:
    const std::uint8_t* p;
    const std::uint8_t* const fin;

    bool prendre (std::int64_t n) noexcept
    {
        if (n < 0 || n > fin - p)
            return false;
        p += n;
        return true;
    }

    // A non-empty text ended by a zero byte.
    bool chaine() noexcept
    {
        const auto* zero = static_cast<const std::uint8_t*> (std::memchr (p, 0, (size_t) (fin - p)));
        if (zero == nullptr || zero == p)
            return false;
        p = zero + 1;
        return true;
    }

    // One byte: the count of little-endian bytes that follow (more than 4 reads as 0), top bit the sign.
    bool entierCompresse (int& valeur) noexcept
    {
        if (p == fin)
            return false;
        const auto entete = *p++;
        const int n = entete & 0x7f;
        valeur = 0;
        if (n > 4)
            return true;
        if (n > fin - p)
            return false;
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= (std::uint32_t) p[i] << (8 * i);
        p += n;
        valeur = (int) ((entete & 0x80) != 0 ? 0u - v : v);
        return true;
    }

    // var::readFromStream: a byte count, a type marker, the value. Arrays, which it reads by
    // recursion, are no part of the wrapper's tree.
    bool valeur() noexcept
    {
        int n = 0;
        if (! entierCompresse (n))
            return false;
        if (n <= 0)
            return true;
        if (! prendre (1))
            return false;
        switch (p[-1])
        {
            case 1: return prendre (4); // int
            case 2:
            case 3: return true; // true, false
            case 4:
            case 6: return prendre (8);                     // double, int64
            case 7: return false;                           // array
            default: return prendre ((std::int64_t) n - 1); // string, binary, anything else skipped
        }
    }
};
}

std::uint64_t tailleDonneesPriveesVst3 (const void* bloc, std::uint64_t taille) noexcept
{
    const auto* octets = static_cast<const std::uint8_t*> (bloc);
    if (bloc == nullptr || taille < tailleChamp + tailleIdentifiant
        || std::memcmp (octets + taille - tailleIdentifiant, identifiant, tailleIdentifiant) != 0)
        return 0;

    const auto finSection = taille - tailleIdentifiant - tailleChamp;
    const auto tailleSection = juce::ByteOrder::littleEndianInt64 (octets + finSection);
    if (tailleSection == 0 || tailleSection > tailleMaxDonneesPrivees || tailleSection + tailleChamp > finSection)
        return 0;

    const auto* section = octets + finSection - tailleSection;
    return Arbre (section, tailleSection).lisible() ? tailleSection : 0;
}
