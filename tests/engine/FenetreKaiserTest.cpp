// The one Kaiser window and Bessel function of the code, and the two filters cut with it: the
// engine's interpolation table and the loudness meter's resampler. Their taps are checked to the
// bit against fingerprints of what they were when each had its own copy of the window, so that
// no output sample of the engine or of the analysis can move with the shared one.
#include "autoreglage/Reechantillonneur.h"
#include "engine/FenetreKaiser.h"
#include "engine/TableInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
/** FNV-1a over the bit patterns of the values. */
uint64_t fingerprint (const std::vector<float>& values)
{
    uint64_t h = 0xcbf29ce484222325u;
    for (const float v : values)
    {
        uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
            h = (h ^ ((bits >> (8 * byte)) & 0xffu)) * 0x100000001b3u;
    }
    return h;
}

std::vector<float> tableTaps()
{
    alignas (32) TableInterpolation::Table table {};
    TableInterpolation::remplir (table);
    std::vector<float> taps;
    for (const auto& phase : table)
        taps.insert (taps.end(), phase.begin(), phase.begin() + TableInterpolation::nbPrises);
    return taps;
}
} // namespace

TEST (FenetreKaiser, besselI0MatchesTheLibrarysOverTheWindowsArguments)
{
    // From 0 to past both windows' β (9 for the table, 7.857 for the resampler).
    for (const double x : { 0.0, 1e-3, 0.5, 1.0, 2.5, 4.0, 7.85726, 9.0, 12.0 })
    {
        const double expected = std::cyl_bessel_i (0.0, x);
        EXPECT_NEAR (FenetreKaiser::besselI0 (x) / expected - 1.0, 0.0, 1e-13) << "I0(" << x << ") = " << expected;
    }
}

TEST (FenetreKaiser, isOneInTheMiddleSymmetricAndAtItsEndsOneOverI0OfBeta)
{
    const FenetreKaiser w (9.0);
    EXPECT_EQ (w (0.0), 1.0);
    EXPECT_NEAR (w (1.0) * FenetreKaiser::besselI0 (9.0), 1.0, 1e-15) << "I0(0) / I0(β) at r = ±1";
    EXPECT_EQ (w (1.5), w (1.0)) << "past its ends the window keeps their value";
    for (const double r : { 0.1, 0.37, 0.5, 0.9, 0.999 })
    {
        EXPECT_EQ (w (-r), w (r)) << r;
        EXPECT_LT (w (r), w (r * 0.9)) << "falling away from the middle at " << r;
    }
}

TEST (TableInterpolation, keepsItsTapsToTheBit)
{
    const auto taps = tableTaps();
    EXPECT_EQ (fingerprint (taps), 0xf9380b443c140351u) << "the table's 16 × 129 taps changed";

    // What the table must be whatever its fingerprint: phase 0 reaches the window's last point
    // (m = 2048), the others end on a zero tap; every phase sums to 1.
    using TableInterpolation::nbPrises;
    for (int p = 0; p < TableInterpolation::nbPhases; ++p)
    {
        const float* row = taps.data() + p * nbPrises;
        if (p == 0)
            EXPECT_NE (row[nbPrises - 1], 0.0f);
        else
            EXPECT_EQ (row[nbPrises - 1], 0.0f) << "phase " << p;
        double sum = 0.0;
        for (int i = 0; i < nbPrises; ++i)
            sum += row[i];
        EXPECT_NEAR (sum, 1.0, 1e-6) << "phase " << p << "'s gain at 0 Hz";
    }
}

TEST (Resampler, keepsItsTapsToTheBit)
{
    // An impulse through each phase gives its taps, rounded to float: one impulse every 64 input
    // samples, so that no two meet in one output.
    struct Case
    {
        int up, down;
        uint64_t expected;
    };
    const Case cases[] = {
        { 160, 147, 0xf6c6db4ad193e075u },
        { 147, 160, 0x04dab3aea6922ed1u },
        { 1, 2, 0xa7103219ea196decu },
        { 24, 25, 0x7d2a17ecdb38804eu },
    };
    for (const auto& c : cases)
    {
        std::vector<float> input ((size_t) (64 * 200), 0.0f);
        for (size_t i = 0; i < input.size(); i += 64)
            input[i] = 1.0f;
        std::vector<float> output;
        mirelda::autoreglage::Reechantillonneur (c.up, c.down).traiter (input.data(), (int) input.size(), output);
        EXPECT_EQ (fingerprint (output), c.expected) << c.up << "/" << c.down << ": the resampler's taps changed";
    }
}
