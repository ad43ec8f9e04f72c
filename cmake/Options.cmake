# Sanitizer trees for the tests: -DORVANE_SANITIZERS="address,undefined" or "thread". Such a
# tree is a Debug one, so that JUCE's assertions and leak detector run too. Our code and the tests
# build at -O1 with line tables only: less to compile than -O2 with full debug information, tests
# that run several times faster than at -O0, and still a file and line in every report.
# JUCE's modules build at -O0 (ORVANE_OPTIONS_CADRE, which source/CMakeLists.txt puts on them),
# which compiles them up to five times faster than instrumented -O1: they were most of a tree's
# compilation.
#  - AddressSanitizer and UndefinedBehaviorSanitizer watch our code only: they still see every
#    allocation and free of the whole program, and every access our code makes, while the
#    framework's own code goes unchecked, as any library built without them would.
#  - ThreadSanitizer must see the framework's accesses and atomics too, or what its threads and
#    locks hand over between ours would look like races: there the modules stay instrumented.
if(ORVANE_SANITIZERS)
    add_compile_options(-fsanitize=${ORVANE_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all -O1 -g1)
    add_link_options(-fsanitize=${ORVANE_SANITIZERS})
    if(ORVANE_SANITIZERS MATCHES "thread")
        set(ORVANE_OPTIONS_CADRE -O0)
    else()
        set(ORVANE_OPTIONS_CADRE -O0 -fno-sanitize=all)
    endif()
endif()

# A compiler cache when the machine has one. Its folder is the user's (~/.cache/ccache), outside
# any clone, and paths are hashed relative to the source tree, so a rebuild, or a new clone, takes
# from it everything it has compiled before (cmake/Unite.cmake keeps the unity sources free of the
# clone's path). JUCE's build date is no reason to miss.
find_program(ORVANE_CCACHE ccache)
if(ORVANE_CCACHE)
    get_filename_component(racine "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    set(lanceur ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${racine} CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros ${ORVANE_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${lanceur})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${lanceur})
endif()

# A program or module records only the shared libraries it calls (the one library everything
# links carries more than each of them needs).
add_link_options(LINKER:--as-needed)

include(${CMAKE_CURRENT_LIST_DIR}/Unite.cmake)

# Definitions every target that compiles or includes JUCE needs on this platform.
set(ORVANE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_OGGVORBIS=0
    # Debug builds would print the framework's version on standard error, before a tool's own
    # first line.
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1)

# Our own code is held to -Wall -Wextra. g++ 12 raises false -Wdangling-pointer
# alarms inside juce_ListenerList.h, which every JUCE translation unit includes (clang, which
# builds the fuzz target, has no such warning and would warn about the option).
set(ORVANE_WARNINGS -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
