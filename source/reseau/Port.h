#pragma once

#include <juce_core/juce_core.h>

namespace mirelda::reseau
{
/** Members look for their leader on the loopback interface only: the network never leaves
    the machine. */
inline constexpr const char* hoteLocal = "127.0.0.1";

/** The leader listens on one of this many consecutive ports, starting at the base port. */
inline constexpr int nbPorts = 6;

inline constexpr int portParDefaut = 47860;

/** The base port from the text of "MIRELDA_PORT_ESSAI" (null when it is not set): the number
    at the start of the text, read as C's atoi reads it, when it is above 1024; otherwise the
    default. Digits beyond what an int holds saturate instead of overflowing. */
int portDepuisTexte (const char* texte) noexcept;

/** The base port of this process, read from the environment on the first call only: changing
    the variable later has no effect until the host restarts. */
int lirePort();

/** Whether a port can exist on a socket: a base port near the top of the range leaves some of
    its six ports beyond it, and those are never tried. */
constexpr bool portValide (int port) noexcept { return port > 0 && port <= 65535; }
}
