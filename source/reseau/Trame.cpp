/*
 * Wraps payloads in a header for a byte stream, and cuts them back out. The reader keeps the
 * header bytes, the missing count and the partial payload between calls, so a frame may be split
 * anywhere. The caller must call prendreTrame after each completed payload: until then, further
 * calls take no bytes and report the same frame again.
 */
#include "reseau/Trame.h"

#include <algorithm>
#include <cstring>

namespace mirelda::reseau
{
juce::MemoryBlock encoderTrame (const juce::MemoryBlock& charge)
{
    juce::MemoryBlock trame (tailleEntete + charge.getSize());
    auto* octets = static_cast<std::uint8_t*> (trame.getData());
    const std::uint32_t entete[2] = { juce::ByteOrder::swapIfBigEndian (enteteMagique),
                                      juce::ByteOrder::swapIfBigEndian ((std::uint32_t) charge.getSize()) };
    std::memcpy (octets, entete, tailleEntete);
    if (charge.getSize() > 0)
        std::memcpy (octets + tailleEntete, charge.getData(), charge.getSize());
    return trame;
}

LecteurTrames::Resultat LecteurTrames::lire (const std::uint8_t* octets, std::size_t taille, std::size_t& pris)
{
    pris = 0;
    if (refuse)
        return Resultat::refus;

    while (pris < taille)
    {
        if (octetsEntete < tailleEntete)
        {
            const auto n = std::min (tailleEntete - octetsEntete, taille - pris);
            std::memcpy (entete + octetsEntete, octets + pris, n);
            octetsEntete += n;
            pris += n;
            if (octetsEntete < tailleEntete)
                return Resultat::aSuivre;

            attendus = juce::ByteOrder::littleEndianInt (entete + 4);
            if (juce::ByteOrder::littleEndianInt (entete) != enteteMagique || attendus > limite)
            {
                refuse = true;
                return Resultat::refus;
            }

            // An empty payload carries no message: like the framework's reader, deliver nothing.
            if (attendus == 0)
            {
                // Forgetting the header lets the loop read the next frame's header from the same
                // piece.
                octetsEntete = 0;
                continue;
            }
        }

        // Bytes past this frame are left to the caller: with 10 missing and 25 available, n is 10.
        // On growth, 100 bytes held in a capacity of 100, 900 missing and 10 arriving reserve
        // min(1000, max(110, 200)) = 200.
        const auto n = (std::size_t) std::min<std::uint64_t> (attendus, taille - pris);
        // Grow as bytes arrive, but never past the announced length.
        if (charge.size() + n > charge.capacity())
            charge.reserve (std::min<std::size_t> (charge.size() + attendus, std::max (charge.size() + n, 2 * charge.capacity())));
        charge.insert (charge.end(), octets + pris, octets + pris + n);
        attendus -= (std::uint32_t) n;
        pris += n;
        if (attendus == 0)
            return Resultat::trame;
    }

    return Resultat::aSuivre;
}

juce::MemoryBlock LecteurTrames::prendreTrame()
{
    octetsEntete = 0;
    juce::MemoryBlock trame (charge.data(), charge.size());
    charge = {}; // a connection between messages holds no buffer
    return trame;
}
}
