/*
 * Turns the text of an environment variable into a base port: the digits are read into a saturated
 * number, which is then kept or replaced by the default port.
 */
#include "reseau/Port.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace mirelda::reseau
{
long long entierAtoi (const char* texte) noexcept
{
    // atoi's reading, written out: its own behaviour on an out-of-range number is undefined.
    const auto espace = [] (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (espace (*texte))
        ++texte;

    const bool negatif = *texte == '-';
    if (*texte == '-' || *texte == '+')
        ++texte;

    long long n = 0;
    // Capping at INT_MAX + 1 after each digit keeps n * 10 well inside a long long, and keeps
    // 2147483648 reachable so that a minus sign can still give INT_MIN.
    for (; *texte >= '0' && *texte <= '9'; ++texte)
        n = std::min<long long> (n * 10 + (*texte - '0'), (long long) INT_MAX + 1);

    return negatif ? std::max<long long> (-n, INT_MIN) : std::min<long long> (n, INT_MAX);
}

int portDepuisTexte (const char* texte) noexcept
{
    if (texte == nullptr)
        return portParDefaut;

    const auto n = entierAtoi (texte);
    return baseValide (n) ? (int) n : portParDefaut;
}

int lirePort()
{
    static const int port = portDepuisTexte (std::getenv ("MIRELDA_PORT_ESSAI"));
    return port;
}
}
