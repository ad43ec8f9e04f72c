/*
 * Returns the module path the build supplies as the macro ORVANE_VST3_CONSTRUIT.
 */
#include "ModuleConstruit.h"

const char* cheminModuleConstruit() { return ORVANE_VST3_CONSTRUIT; }
