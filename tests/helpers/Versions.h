#pragma once

#include "engine/VersionsProcesseur.h"

#include <cstdio>

/** Whether this processor runs `version`; when it does not, the test's output says so, so that a
    version left out is seen. */
inline bool tourneIci (VersionProcesseur version)
{
    if (versionProcesseur() >= version)
        return true;
    std::printf ("%s: not on this processor\n", nomVersion (version));
    return false;
}
