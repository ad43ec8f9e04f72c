#pragma once

#include <cstddef>
#include <cstdint>

/** The largest private section read from the end of a VST3 state, in bytes. JUCE's VST3 wrapper
    stores there a value tree holding the host's bypass, about 30 bytes; a few hundred leave room
    for what another JUCE version may add, and keep the wrapper's recursive tree reader far from
    any harm. */
inline constexpr std::uint64_t tailleMaxDonneesPrivees = 512;

/** JUCE's VST3 wrapper ends the state it saves with [8 zero bytes] [private section] [its size,
    8 bytes little-endian] "JUCEPrivateData", and on loading trusts the size it finds there: it
    reads the section at the offset that size gives (2 GB before the block for 0x7FFFFFFF) and
    hands the plug-in a length computed from it. Given the whole block as the wrapper received
    it, this reads that size and gives back the one the wrapper may go on with: that size when
    the section lies inside the block with room for the zero bytes before it, is no larger than
    tailleMaxDonneesPrivees and is a value tree whose counts all fit in it; otherwise 0, with
    which the wrapper reads no private section (the bypass keeps its value) and passes the
    plug-in the block up to the trailer. */
std::uint64_t tailleDonneesPriveesVst3 (const void* bloc, std::uint64_t taille) noexcept;
