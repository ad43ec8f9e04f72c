#include "engine/VersionsProcesseur.h"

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
