// The product's two conversions of a gain to decibels, around the 1e-6 end of their scale, in
// the float of the engine and the editor and in the double of the host.
#include "engine/Decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
template <typename T>
void expectBothRulesAroundTheFloor()
{
    const T floor = T (1e-6);
    const T nan = std::numeric_limits<T>::quiet_NaN();
    struct Case
    {
        T gain, reduction, level; // expected, dB
    };
    const Case cases[] = {
        { T (1), T (0), T (0) },
        { T (0.5), T (6.0206), T (-6.0206) },
        { T (2e-6), T (113.9794), T (-113.9794) },
        { T (1.001e-6), T (119.9913), T (-119.9913) }, // over the floor: the logarithm
        { floor, T (120), T (-120) },
        { T (0.999e-6), T (120), T (-120) }, // under it: the end of the scale, not 120.0087
        { std::nextafter (floor, T (0)), T (120), T (-120) },
        { T (1e-9), T (120), T (-120) },
        { T (0), T (120), T (-120) },
        { -floor, T (120), T (-120) },
        { nan, T (120), T (-120) },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (reductionDb (c.gain), c.reduction, 0.0001) << "reduction of a gain of " << c.gain << ", dB";
        EXPECT_NEAR (niveauDb (c.gain), c.level, 0.0001) << "level of a peak of " << c.gain << ", dB";
    }
}
}

TEST (Decibels, reductionsFloorTheGainAndLevelsEndAtMinus120AroundOneMillionth)
{
    {
        SCOPED_TRACE ("float");
        expectBothRulesAroundTheFloor<float>();
    }
    {
        SCOPED_TRACE ("double");
        expectBothRulesAroundTheFloor<double>();
    }
}

TEST (Decibels, theFollowersLogarithmAgreesWithTheReductionWithinFloatRounding)
{
    for (const float gain : { 1.0f, 0.999f, 0.5f, 0.1f, 3e-3f, 2e-6f, 1e-6f, 1e-7f, 0.0f })
        EXPECT_NEAR (reductionDbRapide (gain), reductionDb (gain), 1e-5f + 2e-6f * reductionDb (gain)) << "gain " << gain;
}
