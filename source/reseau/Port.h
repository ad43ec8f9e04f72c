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

/** The highest base port whose six ports all exist. */
inline constexpr int portBaseMax = 65536 - nbPorts;

/** Whether `base` can be a base port: above the system's reserved ports, and low enough for
    all six ports to exist. */
constexpr bool baseValide (long long base) noexcept { return base > 1024 && base <= portBaseMax; }

/** The number at the start of `texte` as C's atoi reads it (leading white space, a sign, then
    digits), saturated at the limits of an int instead of overflowing. */
long long entierAtoi (const char* texte) noexcept;

/** The base port from the text of "MIRELDA_PORT_ESSAI" (null when it is not set): the number
    at the start of the text, read as C's atoi reads it, when it is a valid base; otherwise the
    default. Digits beyond what an int holds saturate instead of overflowing. */
int portDepuisTexte (const char* texte) noexcept;

/** The base port of this process, read from the environment on the first call only: changing
    the variable later has no effect until the host restarts. */
int lirePort();

/** Whether a port can exist on a socket. */
constexpr bool portValide (int port) noexcept { return port > 0 && port <= 65535; }
}
