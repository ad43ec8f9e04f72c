// The loudness meter's rational resampler: unit gain in the pass band, outputs exactly at input
// position m × M / L, the same result whether the input comes in one piece or many.
#include "autoreglage/Reechantillonneur.h"
#include "helpers/Decibels.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>

using mirelda::autoreglage::Reechantillonneur;

namespace
{
struct ResamplerCase
{
    int up, down;
    double inputRate, frequency;
};

const ResamplerCase resamplerCases[] = {
    { 160, 147, 44100.0, 1000.0 },  // 44.1 -> 48 kHz
    { 160, 147, 44100.0, 15000.0 }, // high in the pass band
    { 24, 25, 100000.0, 3000.0 },   // 100 -> 96 kHz, down
    { 1, 2, 96000.0, 5000.0 },      // a plain halving
};

std::vector<float> sine (double frequency, double rate, int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return x;
}
}

TEST (Resampler, passesASineAtUnitGainExactlyAligned)
{
    for (const auto& c : resamplerCases)
    {
        SCOPED_TRACE (testing::Message() << c.up << "/" << c.down << " at " << c.inputRate << " Hz, " << c.frequency << " Hz sine");
        const int n = (int) c.inputRate; // one second
        const auto input = sine (c.frequency, c.inputRate, n);
        std::vector<float> output;
        Reechantillonneur (c.up, c.down).traiter (input.data(), n, output);

        // Output m needs input floor(m × M / L) + 32, so the last 32 input samples complete none.
        const int64_t expectedCount = ((int64_t) (n - 32) * c.up - 1) / c.down + 1;
        ASSERT_EQ ((int64_t) output.size(), expectedCount) << "outputs produced";

        const double outputRate = c.inputRate * c.up / c.down;
        double worst = 0.0;
        for (size_t m = 64; m < output.size(); ++m) // after the zeros before the first input leave the taps
        {
            const double expected = std::sin (2.0 * juce::MathConstants<double>::pi * c.frequency * (double) m / outputRate);
            worst = std::max (worst, std::abs (output[m] - expected));
        }
        EXPECT_LT (dB (worst), -60.0)
            << "expected the resampled sine within -60 dB of the ideal one, worst error " << dB (worst) << " dB";
    }
}

TEST (Resampler, streamsTheSameOutputWhateverThePieces)
{
    const auto input = sine (997.0, 44100.0, 20000);
    std::vector<float> whole, pieces;
    Reechantillonneur (160, 147).traiter (input.data(), (int) input.size(), whole);

    Reechantillonneur streamed (160, 147);
    for (size_t pos = 0, size = 1; pos < input.size(); pos += size, size = size * 3 % 701 + 1)
        streamed.traiter (input.data() + pos, (int) std::min (size, input.size() - pos), pieces);

    ASSERT_EQ (pieces.size(), whole.size()) << "outputs produced";
    for (size_t m = 0; m < whole.size(); ++m)
        ASSERT_EQ (pieces[m], whole[m]) << "output " << m << " differs between one piece and many";
}
