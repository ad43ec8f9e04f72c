#pragma once

#include "hote/hebergement/Module.h"

/** The module of each format this build made, which the host loads when told no other: this
    file's source is the only one that holds paths of the build. */
const char* cheminModuleConstruit (hote::Format format);
