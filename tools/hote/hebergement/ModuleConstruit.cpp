/*
 * Picks one of two build-time path macros by format, LV2 being the fallback.
 */
#include "ModuleConstruit.h"

const char* cheminModuleConstruit (hote::Format format)
{
    return format == hote::Format::vst3 ? ORVANE_VST3_CONSTRUIT : ORVANE_LV2_CONSTRUIT;
}
