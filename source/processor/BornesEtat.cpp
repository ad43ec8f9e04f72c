// The bounds a saved state must keep before the framework's recursive XML parser reads it.
#include "processor/BornesEtat.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace
{
// The framework's block: magic number, little-endian text length, text, a zero byte.
constexpr uint32_t magieXml = 0x21324356;
constexpr int tailleEntete = 8;

bool espace (uint8_t c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

// The ASCII characters the framework's parser takes in tag and attribute names.
bool caractereNom (uint8_t c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
}

bool chiffreHexa (uint8_t c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Every lead byte followed by exactly its continuation bytes: the parser steps over a lead byte's
// sequence without looking at it, and would otherwise step over a '<' or a quote this scan sees.
bool utf8Valide (const uint8_t* p, const uint8_t* fin) noexcept
{
    while (p < fin)
    {
        const auto c = *p++;
        const int suite = c < 0x80 ? 0 : (c >= 0xc2 && c <= 0xdf) ? 1
                                     : (c >= 0xe0 && c <= 0xef)   ? 2
                                     : (c >= 0xf0 && c <= 0xf4)   ? 3
                                                                  : -1;
        if (suite < 0 || fin - p < suite)
            return false;
        for (int i = 0; i < suite; ++i)
            if ((*p++ & 0xc0) != 0x80)
                return false;
    }
    return true;
}

class Balayage
{
public:
    Balayage (const uint8_t* debut, const uint8_t* finTexte) noexcept : p (debut), fin (finTexte) {}

    bool profondeurBornee() noexcept
    {
        if (! prologue())
            return false;
        int profondeur = 0;
        for (;;)
        {
            // At a '<' followed by a name: an element's tag.
            bool ouvert = false;
            if (! balise (ouvert))
                return false;
            if (ouvert && ++profondeur > profondeurMaxEtat)
                return false;
            if (profondeur == 0)
                return true;
            // Content until the next child's tag, or the end of this element.
            for (;;)
            {
                if (p == fin)
                    return false;
                if (*p == '&')
                {
                    if (! entite())
                        return false;
                }
                else if (*p != '<')
                    ++p;
                else if (commencePar ("<!--"))
                {
                    if (! sauterApres ("-->", 4))
                        return false;
                }
                else if (commencePar ("<![CDATA["))
                {
                    if (! sauterApres ("]]>", 9))
                        return false;
                }
                else if (commencePar ("<?"))
                {
                    if (! sauterApres ("?>", 2))
                        return false;
                }
                else if (commencePar ("</"))
                {
                    // The parser takes any closing tag as its element's, up to its '>'.
                    if (! sauterApres (">", 2))
                        return false;
                    if (--profondeur == 0)
                        return true;
                }
                else if (fin - p >= 2 && caractereNom (p[1]))
                    break;
                else
                    return false;
            }
        }
    }

private:
    const uint8_t* p;
    const uint8_t* const fin;

    bool commencePar (const char* motif) const noexcept
    {
        const auto n = std::strlen (motif);
        return (size_t) (fin - p) >= n && std::memcmp (p, motif, n) == 0;
    }

    // Steps over an opening of `saut` bytes and on past the first `motif` after it.
    bool sauterApres (const char* motif, size_t saut) noexcept
    {
        const auto n = std::strlen (motif);
        for (auto* q = p + saut; (size_t) (fin - q) >= n; ++q)
            if (std::memcmp (q, motif, n) == 0)
            {
                p = q + n;
                return true;
            }
        return false;
    }

    void sauterEspaces() noexcept
    {
        while (p < fin && espace (*p))
            ++p;
    }

    // Before the root: spaces, the XML declaration and other processing instructions, comments.
    bool prologue() noexcept
    {
        for (;;)
        {
            sauterEspaces();
            if (commencePar ("<?"))
            {
                if (! sauterApres ("?>", 2))
                    return false;
            }
            else if (commencePar ("<!--"))
            {
                if (! sauterApres ("-->", 4))
                    return false;
            }
            else
                return fin - p >= 2 && *p == '<' && caractereNom (p[1]);
        }
    }

    // A tag from its '<': the name, then attributes whose values are quoted, up to '>' (the
    // element is `ouvert`) or "/>". Anything else inside a tag the parser would take its own way.
    bool balise (bool& ouvert) noexcept
    {
        ++p;
        while (p < fin && caractereNom (*p))
            ++p;
        for (;;)
        {
            sauterEspaces();
            if (p == fin)
                return false;
            if (*p == '>')
            {
                ++p;
                ouvert = true;
                return true;
            }
            if (commencePar ("/>"))
            {
                p += 2;
                return true;
            }
            if (! caractereNom (*p))
                return false;
            while (p < fin && caractereNom (*p))
                ++p;
            sauterEspaces();
            if (p == fin || *p != '=')
                return false;
            ++p;
            sauterEspaces();
            if (p == fin || (*p != '"' && *p != '\''))
                return false;
            const auto guillemet = *p++;
            for (;;)
            {
                if (p == fin)
                    return false;
                if (*p == guillemet)
                {
                    ++p;
                    break;
                }
                if (*p == '&')
                {
                    if (! entite())
                        return false;
                }
                else
                    ++p;
            }
        }
    }

    // "&name;", "&#digits;" or "&#xhex;", short: the parser looks for the ';' as far as the text
    // goes, and would jump over whatever lies before a distant one.
    bool entite() noexcept
    {
        auto* q = p + 1;
        const auto* const limite = fin - q > 34 ? q + 34 : fin;
        if (q < limite && *q == '#')
        {
            ++q;
            const bool hexa = q < limite && (*q == 'x' || *q == 'X');
            if (hexa)
                ++q;
            const auto* chiffres = q;
            while (q < limite && q - chiffres < 8 && (hexa ? chiffreHexa (*q) : (*q >= '0' && *q <= '9')))
                ++q;
            if (q == chiffres)
                return false;
        }
        else
        {
            const auto* nom = q;
            while (q < limite && caractereNom (*q))
                ++q;
            if (q == nom)
                return false;
        }
        if (q == limite || *q != ';')
            return false;
        p = q + 1;
        return true;
    }
};
}

bool etatLisibleSansRisque (const void* donnees, int taille) noexcept
{
    if (donnees == nullptr || taille <= tailleEntete || taille > tailleMaxEtat)
        return false;
    if (juce::ByteOrder::littleEndianInt (donnees) != magieXml)
        return false;
    // The framework's reader takes the length as signed and parses that many bytes, at most those
    // present, up to the first zero byte.
    const auto longueur = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (donnees) + 4);
    if (longueur <= 0)
        return false;
    const auto* texte = static_cast<const uint8_t*> (donnees) + tailleEntete;
    const auto n = (size_t) juce::jmin (taille - tailleEntete, longueur);
    const auto* zero = static_cast<const uint8_t*> (std::memchr (texte, 0, n));
    const auto* fin = zero != nullptr ? zero : texte + n;
    return utf8Valide (texte, fin) && Balayage (texte, fin).profondeurBornee();
}
