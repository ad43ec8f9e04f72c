/*
 * Converts between raw bytes and juce::String by giving each byte outside well-formed UTF-8 a code
 * point of its own, 0xDC00 plus the byte. depuisOctets applies this, octets undoes it, and the
 * other functions look for that range to detect such bytes or show them as \xNN. It works because
 * lireUtf8 refuses surrogates, so a decoded character never falls in the range.
 */
#include "commun/Octets.h"

#include <algorithm>
#include <vector>

namespace outils
{
namespace
{
// ASCII bytes always decode, so an escaped byte is at least 0x80: the range runs from 0xDC00 +
// 0x80 to 0xDC00 + 0xFF.
constexpr juce::juce_wchar premierEchappe = 0xDC80, dernierEchappe = 0xDCFF;

/** The code point of a well-formed UTF-8 sequence at `p` (none at its end), or nothing when it is
    not one: overlong forms, surrogates and code points above U+10FFFF are not. */
std::optional<juce::juce_wchar> lireUtf8 (const unsigned char* p, size_t reste, size_t& longueur)
{
    // Read without a look at `reste`: the caller must have at least one byte left.
    const unsigned char c = p[0];
    juce::juce_wchar cp = 0;
    juce::juce_wchar minimum = 0;
    if (c < 0x80)
    {
        longueur = 1;
        return (juce::juce_wchar) c;
    }
    struct Tete
    {
        unsigned char masque, valeur;
        size_t longueur;
        juce::juce_wchar minimum;
    };
    // Mask, expected bits, length and smallest code point. For 0xC3 0xA9, 0xC3 & 0xE0 is 0xC0, so
    // two bytes; the lead keeps 3, and (3 << 6) | 0x29 gives 0xE9.
    static constexpr Tete tetes[] = { { 0xE0, 0xC0, 2, 0x80 }, { 0xF0, 0xE0, 3, 0x800 }, { 0xF8, 0xF0, 4, 0x10000 } };
    const auto t = std::find_if (std::begin (tetes), std::end (tetes), [c] (const Tete& x) { return (c & x.masque) == x.valeur; });
    if (t == std::end (tetes))
        return std::nullopt;
    longueur = t->longueur;
    cp = c & (unsigned char) ~t->masque;
    minimum = t->minimum;
    // Must come before the loop, which would read past the end of a truncated sequence.
    if (longueur > reste)
        return std::nullopt;
    for (size_t i = 1; i < longueur; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The minimum catches overlong forms: 0xC0 0x80 decodes to 0, below 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return cp;
}

juce::String hexa (unsigned int octet)
{
    return "\\x" + juce::String::toHexString ((int) octet).toUpperCase().paddedLeft ('0', 2);
}
}

juce::String depuisOctets (const std::string& texte)
{
    std::vector<juce::juce_wchar> points;
    const auto* p = reinterpret_cast<const unsigned char*> (texte.data());
    for (size_t i = 0; i < texte.size();)
    {
        size_t n = 1;
        if (const auto cp = lireUtf8 (p + i, texte.size() - i, n))
            points.push_back (*cp);
        else
        {
            // lireUtf8 may have set n to the announced length before failing. Only one byte is
            // escaped, since the next may start a valid sequence.
            n = 1;
            points.push_back ((juce::juce_wchar) (0xDC00 + p[i]));
        }
        i += n;
    }
    // CharPointer_UTF32 finds the end of the text by this zero; empty input leaves it alone in the
    // vector.
    points.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (points.data()));
}

std::string octets (const juce::String& texte)
{
    std::string s;
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
    {
        const auto cp = p.getAndAdvance();
        if (cp >= premierEchappe && cp <= dernierEchappe)
            s.push_back ((char) (cp - 0xDC00));
        else
        {
            char utf8[8] = {};
            juce::CharPointer_UTF8 ecrit (utf8);
            ecrit.write (cp);
            s.append (utf8, (size_t) (ecrit.getAddress() - utf8));
        }
    }
    return s;
}

bool estUtf8 (const juce::String& texte)
{
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
        if (const auto cp = p.getAndAdvance(); cp >= premierEchappe && cp <= dernierEchappe)
            return false;
    return true;
}

juce::String lisible (const juce::String& texte)
{
    juce::String s;
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
    {
        const auto cp = p.getAndAdvance();
        // Escaped bytes come out as the original byte, so U+DC85 and the control character U+0085
        // both show as \x85: this form is for reading, not for converting back.
        if (cp >= premierEchappe && cp <= dernierEchappe)
            s << hexa ((unsigned int) (cp - 0xDC00));
        else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))
            s << hexa ((unsigned int) cp);
        else
            s << juce::String::charToString (cp);
    }
    return s;
}

juce::String sansOctetsEchappes (const juce::String& texte)
{
    if (estUtf8 (texte))
        return texte;
    juce::String s;
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
    {
        const auto cp = p.getAndAdvance();
        s << (cp >= premierEchappe && cp <= dernierEchappe ? hexa ((unsigned int) (cp - 0xDC00)) : juce::String::charToString (cp));
    }
    return s;
}
}
