#pragma once
// Included before anything else into the translation unit of JUCE's VST3 wrapper, and into no
// other (source/CMakeLists.txt). The wrapper's setStateInformation takes the size of its private
// section from the end of the state and uses it unchecked, before the plug-in is called: a
// hostile size sends its tree reader gigabytes away from the block. That function and its caller
// are inline members of a class of that file, out of the linker's reach, and a wrap of the tree
// reader itself would get the section's address without the block's bounds. Its one use of
// ByteOrder::swapIfBigEndian is the conversion of that size, with the block (`buffer`) and its
// length (`size`) in scope: the macro below gives it the size tailleDonneesPriveesVst3 allows
// instead. The framework's headers are read first, so that their own uses of the name stay as
// they are (with the X11 declarations, which the wrapper asks for); any other use in the file
// would name no `buffer` and fail to compile, and another JUCE version stops the build, for the
// wrapper to be checked again.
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
