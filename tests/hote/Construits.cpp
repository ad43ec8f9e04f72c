/*
 * Returns build-defined macros as plain C strings, so callers need no macro themselves.
 */
#include "Construits.h"

const char* cheminHoteConstruit() { return ORVANE_HOTE_CONSTRUIT; }
const char* cheminChefConstruit() { return ORVANE_CHEF_CONSTRUIT; }
const char* cheminDescripteurLv2() { return ORVANE_DESCRIPTEUR_LV2; }
const char* cheminSources() { return ORVANE_SOURCES; }
