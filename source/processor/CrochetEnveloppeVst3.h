#pragma once
// Included before anything else into the translation unit of JUCE's VST3 wrapper, and into no
// other (source/CMakeLists.txt). The wrapper's setStateInformation finds the size of its private
// section at the end of the state and uses it unchecked, before the plug-in is called: a hostile
// size sends its tree reader gigabytes away from the block (that function and its caller are
// inline members of a class of that file, out of reach of the linker). Its one use of
// ByteOrder::swapIfBigEndian is the conversion of that size, with the block (`buffer`) and its
// size (`size`) in scope: the macro below replaces the size it reads with the one
// tailleDonneesPriveesVst3 allows. Any other use of that name in the file would name no
// `buffer` and fail to compile; a JUCE version other than the one this was checked against
// stops the build here, to be checked again. The framework's headers come first: theirs are
// uses the macro must not reach; with the X11 declarations, as the wrapper asks for them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include "DonneesPriveesVst3.h"

#if ! (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5)
 #error "The VST3 wrapper's private state section is checked by a hook written against JUCE 7.0.5: check juce_VST3_Wrapper.cpp's setStateInformation again"
#endif

// The wrapper converts the size it read from little-endian; the function reads it as such and
// returns it in the machine's order, which the conversion must then leave as it is.
#define swapIfBigEndian(tailleLue) \
    swapIfBigEndian (::juce::ByteOrder::swapIfBigEndian (::tailleDonneesPriveesVst3 (buffer, size)))
