# Compiler settings shared by every target of the project.

# Sanitizer configuration for tests: -DORVANE_SANITIZERS="address,undefined" or "thread".
set(ORVANE_SANITIZERS "" CACHE STRING "Comma-separated list of sanitizers to build with")
if(ORVANE_SANITIZERS)
    add_compile_options(-fsanitize=${ORVANE_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${ORVANE_SANITIZERS})
endif()

# Definitions every target that compiles or includes JUCE needs on this platform.
set(ORVANE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_OGGVORBIS=0)

# Our own code is held to -Wall -Wextra. g++ 12 raises false -Wdangling-pointer
# alarms inside juce_ListenerList.h, which every JUCE translation unit includes (clang, which
# builds the fuzz target, has no such warning and would warn about the option).
set(ORVANE_WARNINGS -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
