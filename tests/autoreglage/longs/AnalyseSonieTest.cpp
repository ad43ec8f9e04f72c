// Integrated loudness of the auto-adjust: the EBU Tech 3341 minimum-requirement signals, pink
// and white noise, a tone near the top of the band, mono and stereo, at the standard rate and at
// every common rate from 8 to 192 kHz, against their expected values and against libebur128;
// the same meter fed as a stream, and the loudness of several files pooled.
#include "autoreglage/Sonie.h"
#include "helpers/SignauxAnalyse.h"
#include "signaux/Niveaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using mirelda::autoreglage::CompteurSonie;
using mirelda::autoreglage::integrer;
using mirelda::autoreglage::mesurer;

namespace
{
using Maker = std::function<juce::AudioBuffer<float> (double rate)>;

Maker stereoSine (std::vector<signaux::Segment> segments)
{
    return [=] (double rate) { return signaux::sinusParPaliers (2, rate, 1000.0, segments); };
}

struct StandardCase
{
    const char* name;
    Maker make;
    double expectedLufs;
};

// EBU Tech 3341 minimum requirements (1 kHz sines, peak levels in dBFS). The loud stretches are
// 20 s instead of 60 s: the blocks that straddle a level change then shift the reading by
// 0.06 LU instead of 0.02, still inside the standard's 0.1 LU.
const StandardCase standardCases[] = {
    { "case 1: stereo -23 dBFS", stereoSine ({ { 5.0, -23.0 } }), -23.0 },
    { "case 2: stereo -33 dBFS", stereoSine ({ { 5.0, -33.0 } }), -33.0 },
    { "case 3: -36 / -23 / -36, quiet ends under the relative gate",
      stereoSine ({ { 3.0, -36.0 }, { 20.0, -23.0 }, { 3.0, -36.0 } }), -23.0 },
    { "case 4: -72 / -36 / -23 / -36 / -72, both gates at work",
      stereoSine ({ { 2.0, -72.0 }, { 3.0, -36.0 }, { 20.0, -23.0 }, { 3.0, -36.0 }, { 2.0, -72.0 } }), -23.0 },
    { "case 5: -26 / -20 / -26, nothing gated", stereoSine ({ { 5.0, -26.0 }, { 5.025, -20.0 }, { 5.0, -26.0 } }), -23.0 },
    { "mono -20 dBFS: one channel's power", [] (double r) { return signaux::sinusParPaliers (1, r, 1000.0, { { 5.0, -20.0 } }); },
      -23.0 - 10.0 * std::log10 (2.0) + 3.0 },
};

struct OracleCase
{
    const char* name;
    Maker make;
};

// Shorter signals of the same kinds: the gates still decide, and every rate stays quick.
const OracleCase oracleCases[] = {
    { "stereo -23 dBFS sine", stereoSine ({ { 3.0, -23.0 } }) },
    { "-36 / -23 / -36", stereoSine ({ { 2.0, -36.0 }, { 4.0, -23.0 }, { 2.0, -36.0 } }) },
    { "-72 / -36 / -23 / -36 / -72", stereoSine ({ { 1.0, -72.0 }, { 1.0, -36.0 }, { 6.0, -23.0 }, { 1.0, -36.0 }, { 1.0, -72.0 } }) },
    { "-26 / -20 / -26", stereoSine ({ { 2.0, -26.0 }, { 2.0, -20.0 }, { 2.0, -26.0 } }) },
    { "stereo pink noise at -20 dBFS RMS", [] (double r) { return signaux::bruitRoseRms (2, r, 4.0, -20.0); } },
    { "mono pink noise at -18 dBFS RMS", [] (double r) { return signaux::bruitRoseRms (1, r, 4.0, -18.0); } },
    { "mono 5 kHz sine at -30 dBFS", [] (double r) { return signaux::sinusParPaliers (1, r, 5000.0, { { 3.0, -30.0 } }); } },
    // As loud near the Nyquist frequency as anywhere: resampling down would cut off the top.
    { "stereo white noise at -20 dBFS RMS", [] (double r) { return signaux::bruitBlancGaussien (2, r, 3.0, -20.0); } },
    { "mono sine at 0.875 of the Nyquist frequency, -20 dBFS",
      [] (double r) { return signaux::sinusParPaliers (1, r, 0.4375 * r, { { 3.0, -20.0 } }); } },
};

struct RateCase
{
    double rate;
    double toleranceLu;
};

// 48, 96 and 192 kHz are measured as they are; the others are resampled up to 12, 24, 48 or
// 96 kHz first. The resampler's transition band, just under the Nyquist frequency, takes up to
// 0.1 LU from white noise; at 8 kHz the shelf filter, designed at 12 kHz, also leaves about
// 0.1 LU between libebur128's design at 8 kHz and ours.
/** The meter fed with the signal's first nbCanaux channels in pieces whose sizes taille gives in
    turn (from the piece's index). */
CompteurSonie streamed (const juce::AudioBuffer<float>& signal, double rate, const std::function<int (int)>& taille)
{
    CompteurSonie meter (rate, std::min (signal.getNumChannels(), 2));
    for (int pos = 0, piece = 0; pos < signal.getNumSamples(); ++piece)
    {
        const int n = std::min (taille (piece), signal.getNumSamples() - pos);
        const float* channels[2] = { signal.getReadPointer (0, pos), signal.getReadPointer (signal.getNumChannels() - 1, pos) };
        meter.ajouter (channels, n);
        pos += n;
    }
    return meter;
}

// clang-format off
const RateCase rateCases[] = { { 48000.0, 0.05 }, { 96000.0, 0.05 },  { 192000.0, 0.05 }, { 44100.0, 0.1 },
                               { 88200.0, 0.1 },  { 22050.0, 0.1 },   { 32000.0, 0.15 },  { 16000.0, 0.15 },
                               { 11025.0, 0.15 }, { 8000.0, 0.25 } };
// clang-format on
}

TEST (Loudness, meetsTheEbuMinimumRequirementsAt48kHz)
{
    for (const auto& c : standardCases)
    {
        SCOPED_TRACE (c.name);
        const auto signal = c.make (48000.0);
        const auto ours = mesurer (signal, 48000.0);
        const double reference = signaux::sonieReference (signal, 48000.0);
        ASSERT_TRUE (ours.valide);
        EXPECT_NEAR (ours.lufs, c.expectedLufs, 0.1) << "expected " << c.expectedLufs << " LUFS, measured " << ours.lufs << " LUFS";
        EXPECT_NEAR (ours.lufs, reference, 0.05) << "libebur128 measured " << reference << " LUFS, we measured " << ours.lufs << " LUFS";
    }
}

TEST (Loudness, agreesWithLibebur128AtEveryRate)
{
    for (const auto& rate : rateCases)
        for (const auto& c : oracleCases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << rate.rate << " Hz");
            const auto signal = c.make (rate.rate);
            const auto ours = mesurer (signal, rate.rate);
            const double reference = signaux::sonieReference (signal, rate.rate);
            ASSERT_TRUE (ours.valide);
            EXPECT_NEAR (ours.lufs, reference, rate.toleranceLu)
                << "libebur128 measured " << reference << " LUFS, we measured " << ours.lufs << " LUFS";
        }
}

TEST (Loudness, stereoBlocksAddBothChannelsPowers)
{
    const auto mono = signaux::bruitRoseRms (1, 48000.0, 4.0, -20.0);
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    const double difference = mesurer (stereo, 48000.0).lufs - mesurer (mono, 48000.0).lufs;
    EXPECT_NEAR (difference, 10.0 * std::log10 (2.0), 0.001)
        << "expected the same signal in two channels to read 3.01 LU louder than in one, got " << difference << " LU";
}

TEST (Loudness, onlyTheFirstTwoChannelsCount)
{
    auto signal = signaux::bruitRoseRms (3, 48000.0, 3.0, -20.0);
    const double twoChannels = mesurer (signal, 48000.0).lufs;
    signal.applyGain (2, 0, signal.getNumSamples(), 10.0f);
    EXPECT_NEAR (mesurer (signal, 48000.0).lufs, twoChannels, 1e-9) << "a louder third channel changed the reading";
}

TEST (Loudness, signalsTheAbsoluteGateRemovesAreInvalid)
{
    struct Silent
    {
        const char* name;
        juce::AudioBuffer<float> signal;
    };
    juce::AudioBuffer<float> zeros (2, 48000 * 3);
    zeros.clear();
    const Silent cases[] = {
        { "stereo sine at -75 dBFS", signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 3.0, -75.0 } }) },
        { "digital silence", zeros },
        { "shorter than one 400 ms block", signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 0.39, -10.0 } }) },
        { "no samples at all", juce::AudioBuffer<float> (2, 0) },
    };
    for (const auto& c : cases)
    {
        const auto reading = mesurer (c.signal, 48000.0);
        EXPECT_FALSE (reading.valide) << c.name << ": measured " << reading.lufs << " LUFS";
        EXPECT_TRUE (std::isinf (reading.lufs) && reading.lufs < 0) << c.name << ": measured " << reading.lufs << " LUFS";
    }
}

TEST (Loudness, aRateOfZeroOrLessCountsAs48kHz)
{
    const auto signal = signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 3.0, -23.0 } });
    const double at48k = mesurer (signal, 48000.0).lufs;
    EXPECT_DOUBLE_EQ (mesurer (signal, 0.0).lufs, at48k);
    EXPECT_DOUBLE_EQ (mesurer (signal, -1.0).lufs, at48k);
}

TEST (Loudness, aRateTooLowToHoldOneBlockStepIsInvalidNotACrash)
{
    // At 3 Hz a 400 ms block is one sample and its 100 ms step rounds to none.
    juce::AudioBuffer<float> signal (2, 30);
    signal.clear();
    for (int i = 0; i < 30; ++i)
        signal.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
    const auto reading = mesurer (signal, 3.0);
    EXPECT_FALSE (reading.valide) << "measured " << reading.lufs << " LUFS";
}

TEST (Loudness, aStreamReadsTheSameToTheBitWhateverItsPieces)
{
    struct Split
    {
        const char* name;
        std::function<int (int)> size;
    };
    // 10000 and the varied sizes go past the meter's own pieces of resampled input.
    const Split splits[] = {
        { "1 sample", [] (int) { return 1; } },
        { "7 samples", [] (int) { return 7; } },
        { "1024 samples", [] (int) { return 1024; } },
        { "10000 samples", [] (int) { return 10000; } },
        { "varied sizes", [] (int i) { return (int) ((uint32_t) i * 2654435761u % 9001u) + 1; } },
    };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int channels : { 1, 2 })
        {
            // Quiet ends under both gates, so that the gating decides the reading.
            const auto signal = signaux::sinusParPaliers (channels, rate, 1000.0, { { 0.5, -72.0 }, { 0.6, -36.0 }, { 1.5, -23.0 }, { 0.5, -36.0 } });
            const auto whole = mesurer (signal, rate);
            const auto wholeBlocks = streamed (signal, rate, [&] (int) { return signal.getNumSamples(); }).blocs();
            ASSERT_TRUE (whole.valide);
            ASSERT_GE (wholeBlocks.size(), 26u) << "blocks of 400 ms every 100 ms over 3.1 s";
            for (const auto& split : splits)
            {
                SCOPED_TRACE (testing::Message() << channels << " channel(s) at " << rate << " Hz in pieces of " << split.name);
                const auto meter = streamed (signal, rate, split.size);
                EXPECT_EQ (meter.blocs(), wholeBlocks) << "the blocks' powers";
                EXPECT_EQ (meter.lire().valide, whole.valide);
                EXPECT_EQ (meter.lire().lufs, whole.lufs) << "the whole buffer measured " << whole.lufs << " LUFS, the stream "
                                                          << meter.lire().lufs << " LUFS";
            }
        }
}

TEST (Loudness, anAlbumGatesTheBlocksOfAllItsFilesTogether)
{
    const auto loud = signaux::bruitRoseRms (2, 44100.0, 4.0, -20.0);
    const auto quiet = signaux::bruitRoseRms (2, 44100.0, 4.0, -40.0);
    const auto blocks = [] (const juce::AudioBuffer<float>& file) { return streamed (file, 44100.0, [] (int) { return 4410; }).blocs(); };
    const auto pooled = [&] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        auto all = blocks (a);
        const auto more = blocks (b);
        all.insert (all.end(), more.begin(), more.end());
        return integrer (all);
    };

    const double alone = mesurer (loud, 44100.0).lufs;
    const auto twice = pooled (loud, loud);
    ASSERT_TRUE (twice.valide);
    EXPECT_NEAR (twice.lufs, alone, 1e-9) << "one file measured " << alone << " LUFS, an album of it twice " << twice.lufs << " LUFS";

    // The quiet file sits 20 LU under the loud one: the album's relative gate leaves it out,
    // where an average of the files' own readings would not.
    const auto withQuiet = pooled (loud, quiet);
    EXPECT_NEAR (withQuiet.lufs, alone, 1e-9) << "expected the loud file's " << alone << " LUFS, the album measured " << withQuiet.lufs << " LUFS";
    EXPECT_LT (mesurer (quiet, 44100.0).lufs, alone - 19.0) << "the quiet file should read about 20 LU lower on its own";
}
