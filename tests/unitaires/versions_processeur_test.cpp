// Which version of the hot loops this processor runs. The build's tests run the arithmetic
// tests again under qemu's models of older processors and name the version each must pick, so
// that a model the dispatch misreads cannot pass as a check of the version meant.
#include "engine/VersionsProcesseur.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

TEST (ProcessorVersion, theProcessorRunsTheVersionExpectedOfIt)
{
    const char* expected = std::getenv ("ORVANE_VERSION_ATTENDUE");
    const char* running = nomVersion (versionProcesseur());
    std::printf ("hot loops: %s\n", running);
    if (expected == nullptr)
        GTEST_SKIP() << "no version expected of this processor";
    EXPECT_STREQ (running, expected);
}
