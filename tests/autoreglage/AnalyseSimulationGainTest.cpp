// What the simulation reports of a sine the engine leaves alone, at two input gains.
#include "autoreglage/Simulation.h"
#include "helpers/SignauxAnalyse.h"
#include "signaux/Niveaux.h"

#include <gtest/gtest.h>

using namespace mirelda::autoreglage;

TEST (AutoSimulation, reportsTheGainedPeakAndLoudnessOfAnUntouchedSine)
{
    const auto capture = signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 1.0, -30.0 } });
    // One simulator serves all three runs of this test, so the runs below also depend on each
    // starting from a fresh state.
    Simulateur simulator (capture, 48000.0, 2);
    const auto at0 = simulator.simuler (0.0);
    const auto at10 = simulator.simuler (10.0);

    EXPECT_NEAR (at0.crete, -30.0, 0.05) << "expected the input's peak at -30 dB";
    EXPECT_NEAR (at10.crete, -20.0, 0.05) << "expected the gained peak at -20 dB";
    // Loudness is compared as a difference here, because a pure gain of 10 dB must move it by 10
    // LU whatever the sine's own loudness is.
    EXPECT_NEAR (at10.sonie - at0.sonie, 10.0, 0.01) << "expected the output 10 LU louder at +10 dB";
    EXPECT_NEAR (at0.sonie, signaux::sonieReference (capture, 48000.0), 0.05) << "the engine should leave this sine alone";
    EXPECT_EQ (at10.ecrasement, 0.0) << "nothing reaches the ceiling";

    // An exactly equal repeat at +10 dB shows that earlier runs leave nothing behind.
    const auto again = simulator.simuler (10.0);
    EXPECT_EQ (again.sonie, at10.sonie);
    EXPECT_EQ (again.crete, at10.crete);
}
