#pragma once

#include <cstddef>

/** The largest saved state read, in bytes. A state holds five "PARAM" elements in about 230
    bytes; 64 KiB leaves room for a few hundred parameters, and the framework reads that much,
    at any depth allowed below, in a few milliseconds at most. Beyond it a block is no state of
    ours: 140 KB of nested elements held the host's message thread for 8 s. */
inline constexpr int tailleMaxEtat = 64 * 1024;

/** The deepest nesting of elements read. A state is two levels deep (the root and its
    children). The framework's XML parser, and the value tree built from its result, recurse
    once per level; 32 levels take a few kilobytes of stack on any thread a host calls from,
    where 300 000 levels overflowed it. */
inline constexpr int profondeurMaxEtat = 32;

/** Whether a state block may be handed to the framework's reader (getXmlFromBinary): its size is
    within tailleMaxEtat, and the text that reader would parse nests no deeper than
    profondeurMaxEtat. The text is scanned once, without recursion, the way the framework's parser
    reads it (comments, CDATA sections, processing instructions and quoted attribute values hide
    their '<'); what that parser could read differently from this scan is refused, as none of it is
    in a state the framework writes: a DOCTYPE (its entities could expand into elements), text
    that is not UTF-8, a malformed tag or entity. A block the framework's reader would refuse
    anyway (wrong magic number, no text) may be accepted or refused: either way it changes
    nothing. */
bool etatLisibleSansRisque (const void* donnees, int taille) noexcept;
