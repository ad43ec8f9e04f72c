// Non-finite input: a NaN or an infinity from the host enters the engine as silence, so the
// output, the meters and the limiter's state stay finite and the engine recovers at once.
#include "helpers/Traitement.h"

#include "engine/Moteur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr size_t badAt = 12345; // inside a loud passage, mid-block

// The input is overwritten block by block, so output holds the whole processed signal.
// metersFinite turns false at the first bad reading and stays false.
struct Outcome
{
    Signal output;
    bool metersFinite = true;
};

Outcome run (float badValue, bool bothChannels, bool delta)
{
    Signal signal = signaux::programmeDense (tauxEssai, 0.5, 2);
    signal[0][badAt] = badValue;
    // The second channel goes bad 7 samples after the first, so for a while only one of the two
    // has met the bad value.
    if (bothChannels)
        signal[1][badAt + 7] = badValue;

    Moteur engine;
    engine.preparer (tauxEssai, tailleBlocHote, 2);
    Reglages r = reglagesDe (12.0f, -1.0f, 50.0f, 30.0f);
    r.delta = delta;

    Outcome result;
    for (size_t start = 0; start < signal[0].size(); start += tailleBlocHote)
    {
        traiterBloc (engine, signal, start, (int) std::min<size_t> (tailleBlocHote, signal[0].size() - start), r);
        // Reading the levels after every block catches a non-finite value that later blocks would
        // replace.
        for (auto* level : { &engine.mesures.creteEntree, &engine.mesures.creteSortie, &engine.mesures.clipDb, &engine.mesures.limitDb })
            result.metersFinite = result.metersFinite && std::isfinite (Mesures::prendre (*level));
    }
    result.output = std::move (signal);
    return result;
}
}

TEST (MoteurNonFinite, aNonFiniteSampleIsHeardAsSilence)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float value;
        bool bothChannels;
        bool delta;
    };
    const Case cases[] = {
        { "NaN, one channel", std::numeric_limits<float>::quiet_NaN(), false, false },
        { "+inf, both channels", inf, true, false },
        { "-inf, both channels", -inf, true, false },
        { "NaN, delta output", std::numeric_limits<float>::quiet_NaN(), true, true },
    };
    for (const auto& c : cases)
    {
        const Outcome bad = run (c.value, c.bothChannels, c.delta);
        // The baseline has a 0 at the same positions and the same settings, so a trace left in the
        // engine's state shows as a difference in later samples too.
        const Outcome silent = run (0.0f, c.bothChannels, c.delta);
        EXPECT_TRUE (bad.metersFinite) << c.name;

        int nonFinite = 0, differing = 0;
        for (size_t k = 0; k < 2; ++k)
            for (size_t i = 0; i < bad.output[k].size(); ++i)
            {
                nonFinite += std::isfinite (bad.output[k][i]) ? 0 : 1;
                // A NaN compares unequal to everything, so it adds to both counts.
                differing += bad.output[k][i] != silent.output[k][i] ? 1 : 0;
            }
        EXPECT_EQ (nonFinite, 0) << c.name << ": non-finite output samples";
        EXPECT_EQ (differing, 0) << c.name << ": output samples that differ from the same input with a 0 there";
    }
}

TEST (MoteurNonFinite, theLargestFiniteSamplesKeepTheOutputFinite)
{
    // These inputs are finite but overflow easily: the 12 dB input gain, about 4 times, takes the
    // largest float past its range, and even 1e20 squared exceeds about 3.4e38.
    for (const float value : { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e30f, 1e20f, -1e20f })
    {
        const Outcome r = run (value, true, false);
        EXPECT_TRUE (r.metersFinite) << value;
        // Full scale is a looser bound than the -1 dB ceiling, about 0.891.
        for (const auto& channel : r.output)
            for (const float x : channel)
                ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 1.0f) << "input " << value << " gave " << x;
    }
}
