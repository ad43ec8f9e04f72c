// Which version of the hot loops this process runs. The build's tests run the arithmetic tests
// again with the version capped by the environment, and under qemu's models of older processors,
// and name the version each must run, so that a cap or a model the dispatch misreads cannot pass
// as a check of the version meant.
#include "engine/Moteur.h"
#include "engine/VersionsProcesseur.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

TEST (ProcessorVersion, theProcessRunsTheVersionExpectedOfIt)
{
    const char* expected = std::getenv ("ORVANE_VERSION_ATTENDUE");
    const char* running = nomVersion (versionRetenue());
    std::printf ("hot loops: %s\n", running);
    if (expected == nullptr)
        GTEST_SKIP() << "no version expected of this process";
    // A cap above this processor leaves its best (the other test shows it).
    if (std::getenv ("ORVANE_VERSION_MAX") != nullptr && std::strcmp (nomVersion (plafonnerVersion (versionProcesseur(), expected)), expected) != 0)
        GTEST_SKIP() << "this processor does not run " << expected;
    EXPECT_STREQ (running, expected);
}

TEST (ProcessorVersion, theEnvironmentCapsTheVersionButNeverRaisesIt)
{
    constexpr auto portable = VersionProcesseur::portable, v3 = VersionProcesseur::v3, v4 = VersionProcesseur::v4;
    struct Cas
    {
        VersionProcesseur processeur;
        const char* plafond;
        VersionProcesseur retenue;
    };
    const Cas cas[] = {
        { v4, nullptr, v4 },
        { v4, "x86-64", portable },
        { v4, "x86-64-v3", v3 },
        { v4, "x86-64-v4", v4 },
        { v3, "x86-64-v4", v3 },
        { portable, "x86-64-v4", portable },
        { v4, "", v4 },
        { v4, "avx512", v4 },
        { v4, "x86-64-v3 ", v4 },
    };
    for (const auto& c : cas)
        EXPECT_EQ (plafonnerVersion (c.processeur, c.plafond), c.retenue)
            << nomVersion (c.processeur) << " capped by \"" << (c.plafond != nullptr ? c.plafond : "(none)") << "\"";

    // An engine asked for more than the processor runs gets the processor's best.
    Moteur moteur;
    moteur.preparer (48000.0, 64, 2, v4);
    EXPECT_EQ (moteur.getVersion(), versionProcesseur());
}
