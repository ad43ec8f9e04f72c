#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace mirelda::reseau
{
/** Every frame starts with this number ("MIRE"), then the payload's length, both unsigned
    32-bit little-endian: the framing of the framework's interprocess connections. */
inline constexpr std::uint32_t enteteMagique = 0x4D495245u;
inline constexpr std::size_t tailleEntete = 8;

/** The longest payload a leader accepts from a member. The largest message a member sends (a
    "bonjour" with the parameter report) is about 1 KiB; anything announced above this is
    refused before a byte of it is stored, so a peer cannot make us allocate what its header
    claims. */
inline constexpr std::uint32_t tailleMaxMessage = 1u << 20;

/** The longest payload a member accepts from its leader. What a leader sends is a "bienvenue"
    (20 bytes) or a "regler" (a parameter ID and one number: under 200 bytes even with a long
    ID and spacing); 4 KiB holds twenty of those. Parsing that much costs microseconds, where a
    megabyte of JSON costs seconds, and a leader has no reason to send more. */
inline constexpr std::uint32_t tailleMaxDemande = 4u << 10;

/** The frame carrying `charge`. */
juce::MemoryBlock encoderTrame (const juce::MemoryBlock& charge);

/** Cuts a byte stream into payloads, whatever pieces it arrives in. Holds at most one partial
    payload, never more than its limit, grown only as its bytes arrive. */
class LecteurTrames
{
public:
    /** `tailleMax`: the longest payload accepted; a longer one is refused. */
    explicit LecteurTrames (std::uint32_t tailleMax = tailleMaxMessage) : limite (tailleMax) {}

    enum class Resultat
    {
        aSuivre, // all the bytes were taken; the frame goes on in the next ones
        trame,   // a payload is complete: take it with prendreTrame
        refus    // a wrong magic number or an oversized length: the stream cannot be trusted any more
    };

    /** Takes bytes from `octets` up to the end of the next frame, and says how many it took in
        `pris`. After `refus` every later call refuses too. */
    Resultat lire (const std::uint8_t* octets, std::size_t taille, std::size_t& pris);

    /** The payload completed by the last `lire`; the reader then starts the next frame. */
    juce::MemoryBlock prendreTrame();

private:
    const std::uint32_t limite;
    std::uint8_t entete[tailleEntete] {};
    std::size_t octetsEntete = 0;
    std::uint32_t attendus = 0; // payload bytes still missing from the current frame
    std::vector<std::uint8_t> charge;
    bool refuse = false;
};
}
