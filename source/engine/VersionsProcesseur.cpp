#include "engine/VersionsProcesseur.h"

#include <cstdlib>
#include <cstring>

namespace
{
VersionProcesseur lireProcesseur() noexcept
{
    // Before any other constructor may have asked the processor what it has.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("x86-64-v4")   ? VersionProcesseur::v4
           : __builtin_cpu_supports ("x86-64-v3") ? VersionProcesseur::v3
                                                  : VersionProcesseur::portable;
}

// At load, never on an audio thread: reading the environment may take the C library's lock.
const VersionProcesseur processeur = lireProcesseur();
const VersionProcesseur retenue = plafonnerVersion (processeur, std::getenv ("ORVANE_VERSION_MAX"));
} // namespace

VersionProcesseur versionProcesseur() noexcept { return processeur; }
VersionProcesseur versionRetenue() noexcept { return retenue; }

VersionProcesseur plafonnerVersion (VersionProcesseur processeur, const char* plafond) noexcept
{
    if (plafond != nullptr)
        for (const auto v : { VersionProcesseur::portable, VersionProcesseur::v3, VersionProcesseur::v4 })
            if (std::strcmp (plafond, nomVersion (v)) == 0)
                return std::min (processeur, v);
    return processeur;
}

const char* nomVersion (VersionProcesseur version) noexcept
{
    switch (version)
    {
        case VersionProcesseur::v4: return "x86-64-v4";
        case VersionProcesseur::v3: return "x86-64-v3";
        case VersionProcesseur::portable: break;
    }
    return "x86-64";
}
