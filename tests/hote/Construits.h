#pragma once

/** The programs this build made that the tests run: this file's source is the only one of the
    tests that holds paths of the build, so every other one compiles the same in any clone. */
const char* cheminHoteConstruit();
const char* cheminChefConstruit();

/** The project's source tree, for the files of it that a test checks (the manual pages). */
const char* cheminSources();

/** JUCE's program that writes an LV2 bundle's description after the build. */
const char* cheminDescripteurLv2();
