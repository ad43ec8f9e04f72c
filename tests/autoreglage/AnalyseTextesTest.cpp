// The number texts of the auto-adjust summary: decimal comma, one decimal, and a U+2212 minus
// sign or a plus sign only when a non-zero digit shows.
#include "autoreglage/Textes.h"

#include <gtest/gtest.h>

using namespace mirelda::autoreglage;

TEST (SummaryNumbers, signedAndUnsignedTextsAsShown)
{
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    };
    // clang-format off
    const Case signedCases[] = {
        { -0.04, 1, "0,0" },     { 0.04, 1, "0,0" },           { 0.0, 1, "0,0" },       { 0.06, 1, "+0,1" },
        { -0.0, 1, "0,0" },      { -0.05, 1, "\xe2\x88\x92" "0,1" }, { 0.05, 1, "+0,1" },     { -0.0, 0, "0" },  
        { 3.14, 1, "+3,1" },     { -14.26, 1, "\xe2\x88\x92" "14,3" }, { -8.4, 1, "\xe2\x88\x92" "8,4" },
        { -9.96, 1, "\xe2\x88\x92" "10,0" }, { -10.0, 0, "\xe2\x88\x92" "10" }, { -1.0, 0, "\xe2\x88\x92" "1" },
        { 24.0, 0, "+24" },      { 0.0, 0, "0" },
    };
    // clang-format on
    for (const auto& c : signedCases)
        EXPECT_EQ (ecrireSigne (c.value, c.decimals), texteUtf8 (c.expected))
            << "ecrireSigne (" << c.value << ", " << c.decimals << ")";

    const std::pair<double, const char*> unsignedCases[] = {
        { 0.0, "0,0" },
        { 4.5, "4,5" },
        { 8.04, "8,0" },
        { 23.96, "24,0" },
        { 0.1, "0,1" },
        { 12.0, "12,0" },
    };
    for (const auto& [value, expected] : unsignedCases)
        EXPECT_EQ (ecrireDecimal (value), juce::String (expected)) << "ecrireDecimal (" << value << ")";
}
