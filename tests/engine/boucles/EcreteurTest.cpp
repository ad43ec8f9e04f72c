// The clipper's thresholds, knee and ramps, and its block loop against the one-value formula.
#include "engine/Ecreteur.h"
#include "helpers/Decibels.h"
#include "helpers/ReglagesEcreteur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
/** One oversampled value through the clipper at a fixed threshold and knee. */
float clipOne (float x, float threshold, float knee, float& ratio)
{
    // The same threshold and knee are passed as start and end, so nothing ramps. The clipper needs
    // somewhere to write the peak, which is not used here.
    float peaks[1] = { 0.0f };
    ratio = Ecreteur::ecreterCanal (versionRetenue(), &x, 1, 0, threshold, knee, threshold, knee, peaks);
    return x;
}
}

TEST (Ecreteur, thresholdSitsAboveTheCeilingByNineDecibelsTimesTheBalance)
{
    struct Row
    {
        float ceiling, balance;
        double expectedDbOverCeiling;
    };
    // 99.4 % gives 9 x 0.994 = 8.946 dB, just below the point where the clipper switches off, and
    // a balance of -20 % is held at 0.
    for (const Row row : { Row { -1.0f, 0.0f, 0.0 }, Row { -1.0f, 50.0f, 4.5 }, Row { -6.0f, 50.0f, 4.5 },
                           Row { 0.0f, 99.4f, 8.946 }, Row { -3.0f, -20.0f, 0.0 } })
    {
        const Cibles c = Ecreteur::calculerCibles (settings (row.ceiling, row.balance, 30.0f));
        EXPECT_NEAR (dB (c.seuil / c.gainPlafond), row.expectedDbOverCeiling, 0.0005) << "balance " << row.balance << " %";
    }
    // The same rule as a linear factor: 50 % is 4.5 dB, and 10^(4.5 / 20) = 1.6788.
    EXPECT_NEAR (Ecreteur::calculerCibles (settings (-1.0f, 50.0f, 30.0f)).seuil / std::pow (10.0, -1.0 / 20.0), 1.6788, 0.0001);

    for (float off : { 99.5f, 100.0f, 250.0f })
    {
        // Full softness is asked for on purpose: with the clipper off the knee must be zero too. A
        // threshold of 0 is the mark for off, which ecreterCanal takes as leaving the values
        // alone.
        const Cibles c = Ecreteur::calculerCibles (settings (-1.0f, off, 100.0f));
        EXPECT_EQ (c.seuil, 0.0f) << "balance " << off << " % switches the clipper off";
        EXPECT_EQ (c.genou, 0.0f);
    }
}

TEST (Ecreteur, settingsAreClampedToTheirRanges)
{
    Reglages r;
    r.plafond = -40.0f;
    r.entree = 60.0f;
    Cibles c = Ecreteur::calculerCibles (r);
    EXPECT_NEAR (dB (c.gainPlafond), -12.0, 1e-4);
    EXPECT_NEAR (dB (c.gainEntree), 36.0, 1e-4);

    r.plafond = 3.0f;
    r.entree = -60.0f;
    c = Ecreteur::calculerCibles (r);
    // Exact, because a ceiling held at 0 dB is a gain of 1.
    EXPECT_EQ (c.gainPlafond, 1.0f);
    EXPECT_NEAR (dB (c.gainEntree), -24.0, 1e-4);
}

TEST (Ecreteur, kneeWidensWithSoftness)
{
    struct Row
    {
        float softness;
        double kneeStart;
    };
    // The knee starts 6 dB times the softness below the threshold: 30 % gives 1.8 dB, 100 % gives
    // 6 dB, or 0.50119, and 150 % is held at 100 %.
    for (const Row row : { Row { 0.0f, 1.0 }, Row { 30.0f, std::pow (10.0, -1.8 / 20.0) }, Row { 100.0f, 0.50119 }, Row { 150.0f, 0.50119 } })
    {
        const Cibles c = Ecreteur::calculerCibles (settings (0.0f, 0.0f, row.softness));
        EXPECT_EQ (c.seuil, 1.0f);
        // genou is half the knee's width, so the curve runs from seuil - genou to seuil + genou.
        EXPECT_NEAR (c.seuil - c.genou, row.kneeStart, 1e-5) << "softness " << row.softness << " %";
    }
}

TEST (Ecreteur, kneeCurveAtFullSoftness)
{
    const Cibles c = Ecreteur::calculerCibles (settings (0.0f, 0.0f, 100.0f));
    ASSERT_EQ (c.seuil, 1.0f);
    EXPECT_NEAR (c.seuil - c.genou, 0.5012, 0.0001);
    EXPECT_NEAR (c.seuil + c.genou, 1.4988, 0.0001);

    struct Row
    {
        float in, out;
    };
    // At the threshold the curve removes a quarter of the half-width: 1 - 0.4988 / 4 = 0.8753. 0.5
    // lies below the knee and passes unchanged, 1.5 lies above it and is held at 1, and negative
    // inputs mirror positive ones.
    for (const Row row : { Row { 0.5f, 0.5f }, Row { 1.5f, 1.0f }, Row { 1.0f, 0.8753f }, Row { -1.0f, -0.8753f }, Row { -3.0f, -1.0f } })
    {
        float ratio = 0.0f;
        EXPECT_NEAR (clipOne (row.in, c.seuil, c.genou, ratio), row.out, 0.0001) << "input " << row.in;
    }

    // At the knee start exactly nothing changes and the clip ratio stays unset; inside the
    // lower half of the knee the ratio stays under 1 (the CLIP meter shows 0 dB).
    const float start = c.seuil - c.genou;
    float ratio = 0.0f;
    EXPECT_EQ (clipOne (start, c.seuil, c.genou, ratio), start);
    EXPECT_EQ (ratio, 0.0f);
    // The ratio is the magnitude before clipping over the threshold, here 0.8 / 1, even though the
    // curve already bends this value.
    clipOne (0.8f, c.seuil, c.genou, ratio);
    EXPECT_GT (ratio, 0.0f);
    EXPECT_LT (ratio, 1.0f);
}

TEST (Ecreteur, hardClipHoldsEveryValueAtTheThreshold)
{
    std::vector<float> values { 0.2f, -0.7f, 0.7f, 0.70001f, -2.0f, 9.0f, -0.69f, 0.0f };
    std::vector<float> peaks (1, 0.0f);
    // Three stages mean eight values per host sample, so the eight values share the single peak
    // slot.
    const float ratio = Ecreteur::ecreterCanal (versionRetenue(), values.data(), (int) values.size(), 3, 0.7f, 0.0f, 0.7f, 0.0f, peaks.data());
    EXPECT_EQ (values, (std::vector<float> { 0.2f, -0.7f, 0.7f, 0.7f, -0.7f, 0.7f, -0.69f, 0.0f }));
    // The largest overshoot sets the ratio, 9 / 0.7, or about 12.86.
    EXPECT_FLOAT_EQ (ratio, 9.0f / 0.7f);
    EXPECT_EQ (peaks[0], 9.0f) << "peak captured before clipping";
}

TEST (Ecreteur, thresholdRampsLinearlyAcrossTheCallAndPeaksGroupByHostSample)
{
    // 4 oversampled values per host sample (2 stages), threshold from 0.5 to 0.9, no knee.
    std::vector<float> values (8, 5.0f);
    std::vector<float> peaks (2, 0.0f);
    // Index 6 falls in the second group of four, so its magnitude must show up in the second peak
    // and leave the first at 5.
    values[6] = -7.0f;
    Ecreteur::ecreterCanal (versionRetenue(), values.data(), 8, 2, 0.5f, 0.0f, 0.9f, 0.0f, peaks.data());
    // The ramp has already moved at the first value, 0.55, and reaches the end threshold of 0.9
    // exactly on the last, so a following call can start from there without a step.
    for (int j = 0; j < 8; ++j)
        EXPECT_FLOAT_EQ (std::abs (values[(size_t) j]), 0.5f + 0.4f * (float) (j + 1) / 8.0f) << "oversampled value " << j;
    EXPECT_EQ (peaks, (std::vector<float> { 5.0f, 7.0f }));

    // With the clipper off the values pass and only the peaks are captured.
    std::vector<float> untouched { 3.0f, -4.0f };
    // With zero stages each value has its own host sample, so peaks needs two entries here as
    // well.
    Ecreteur::ecreterCanal (versionRetenue(), untouched.data(), 2, 0, 0.0f, 0.0f, 0.0f, 0.0f, peaks.data());
    EXPECT_EQ (untouched, (std::vector<float> { 3.0f, -4.0f }));
}

namespace
{
/** The clipper written one value at a time, straight from its formulas: the reference that the
    block-wise version must match bit for bit. */
float clipReference (std::vector<float>& values, int stages, float thresholdStart, float kneeStart,
                     float threshold, float knee, std::vector<float>& peaks)
{
    const int n = (int) values.size();
    float ratio = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        const float x = values[(size_t) j];
        const float magnitude = std::fabs (x);
        // Peaks are raised and not cleared, so the caller must pass zeros to get this call's peaks
        // alone, with one entry per group of 1 << stages values.
        float& peak = peaks[(size_t) (j / (1 << stages))];
        if (magnitude > peak)
            peak = magnitude;
        // The end threshold alone decides whether the clipper is off. The loop goes on rather than
        // stopping, so the peaks of the remaining values are still captured.
        if (threshold <= 0.0f)
            continue;
        const float q = (float) (j + 1) / (float) n;
        // The order of these float operations is part of the reference: an algebraically equal
        // form may round differently and break the bit-for-bit match.
        const float u = thresholdStart + (threshold - thresholdStart) * q;
        const float v = kneeStart + (knee - kneeStart) * q;
        // Strictly above the knee start, so a value exactly on it passes untouched and does not
        // raise the ratio.
        if (magnitude > u - v)
        {
            float y = u;
            // The curve leaves the straight line at u - v and meets the flat part at u + v, where
            // it gives u + v - (2v)² / 4v = u. A zero knee skips it, which also avoids dividing by
            // zero.
            if (v > 0.0f && magnitude < u + v)
                y = magnitude - (magnitude - (u - v)) * (magnitude - (u - v)) / (4.0f * v);
            values[(size_t) j] = x < 0.0f ? -y : y;
            // Measured against the ramped threshold at this very value, not the one at the end of
            // the call.
            if (magnitude / u > ratio)
                ratio = magnitude / u;
        }
    }
    return ratio;
}

// Stricter than ==, which would take 0 and -0 as equal and would reject two identical NaNs.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
}

TEST (Ecreteur, blockClipperGivesTheOneValueFormulaBitForBitAtEveryFactorRampAndLength)
{
    // clang-format off
    struct Ramp { const char* name; float thresholdStart, kneeStart, threshold, knee; };
    const Ramp ramps[] = { { "off", 0.0f, 0.0f, 0.0f, 0.0f },        { "fixedHard", 0.9f, 0.0f, 0.9f, 0.0f },
                           { "fixedKnee", 0.9f, 0.4f, 0.9f, 0.4f },  { "thresholdRamp", 0.5f, 0.2f, 1.4f, 0.2f },
                           { "kneeRamp", 1.1f, 0.0f, 1.1f, 0.5f },   { "bothRamp", 1.6f, 0.7f, 0.6f, 0.1f } };
    // clang-format on
    std::mt19937 random (11u);
    // The range goes past the highest knee end in the table, 1.6 + 0.7 = 2.3, so values can land
    // below, inside and above each knee.
    std::uniform_real_distribution<float> level (-2.5f, 2.5f);

    // Factors 1 to 8 are crossed with lengths on both sides of a multiple of eight, such as 7, 8
    // and 9, so that full blocks and leftover values are both compared.
    for (int stages = 0; stages <= 3; ++stages)
        for (int hostSamples : { 1, 3, 7, 8, 9, 33, 130 })
            for (const Ramp& ramp : ramps)
            {
                const int n = hostSamples << stages;
                std::vector<float> values ((size_t) n);
                for (auto& x : values)
                    x = level (random);
                // Both versions get the same input and zeroed peaks, each in its own copy, since
                // both write in place.
                std::vector<float> expected = values, peaks ((size_t) hostSamples, 0.0f), expectedPeaks = peaks;

                const float ratio = Ecreteur::ecreterCanal (versionRetenue(), values.data(), n, stages, ramp.thresholdStart, ramp.kneeStart,
                                                            ramp.threshold, ramp.knee, peaks.data());
                const float expectedRatio = clipReference (expected, stages, ramp.thresholdStart, ramp.kneeStart,
                                                           ramp.threshold, ramp.knee, expectedPeaks);

                const std::string where = std::string (ramp.name) + ", x" + std::to_string (1 << stages) + ", "
                                          + std::to_string (hostSamples) + " host samples";
                for (int j = 0; j < n; ++j)
                    ASSERT_TRUE (sameBits (values[(size_t) j], expected[(size_t) j]))
                        << where << ": value " << j << " is " << values[(size_t) j] << ", expected " << expected[(size_t) j];
                for (int i = 0; i < hostSamples; ++i)
                    ASSERT_TRUE (sameBits (peaks[(size_t) i], expectedPeaks[(size_t) i]))
                        << where << ": peak of host sample " << i << " is " << peaks[(size_t) i] << ", expected " << expectedPeaks[(size_t) i];
                ASSERT_TRUE (sameBits (ratio, expectedRatio)) << where << ": clip ratio " << ratio << ", expected " << expectedRatio;
            }
}
