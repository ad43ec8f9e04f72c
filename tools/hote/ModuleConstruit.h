#pragma once

/** The module this build made, which the host loads when told no other: this file's source is the
    only one that holds a path of the build. */
const char* cheminModuleConstruit();
