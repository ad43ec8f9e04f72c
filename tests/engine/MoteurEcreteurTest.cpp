// The clipper in the engine: switched on, moved, and the input gain ramp.
#include "helpers/ReglagesEcreteur.h"
#include "helpers/SondeMoteur.h"
#include "helpers/Traitement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

TEST (MoteurClipper, switchingTheClipperOnAppliesItsThresholdAtOnceAndMovingItRamps)
{
    // A steady level of 2 (6.02 dB over a 0 dBTP ceiling) through the hard clipper. The CLIP
    // meter shows how far the level went over the threshold in force.
    Moteur engine;
    engine.preparer (48000.0, tailleBlocHote, 1);
    std::vector<float> level (tailleBlocHote, 2.0f);
    float* channelPointers[1] = { level.data() };
    auto block = [&] (float balance) {
        std::fill (level.begin(), level.end(), 2.0f);
        engine.traiter (channelPointers, 1, tailleBlocHote, settings (0.0f, balance, 0.0f));
        return Mesures::prendre (engine.mesures.clipDb);
    };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (block (100.0f), 0.0f) << "clipper off";

    // Switched on: the threshold of 1 from the first value, not a sweep up from nothing.
    EXPECT_NEAR (block (0.0f), dB (2.0), 0.01);

    // Moved from 0 to 50 %: the threshold starts at its previous value and rises to 4.5 dB.
    EXPECT_NEAR (block (50.0f), dB (2.0), 0.01);
    EXPECT_NEAR (block (50.0f), dB (2.0) - 4.5, 0.01);
}

TEST (MoteurClipper, inputGainRampsAcrossTheCallFromItsPreviousValue)
{
    // Blocks shorter than the latency: the whole ramp is still in the engine's dry history.
    constexpr int n = 64;
    Moteur engine;
    engine.preparer (48000.0, n, 1);
    ASSERT_GE (engine.latence.load(), n);
    std::vector<float> ones (n, 1.0f);
    float* channelPointers[1] = { ones.data() };
    Reglages r;
    engine.traiter (channelPointers, 1, n, r);

    std::fill (ones.begin(), ones.end(), 1.0f);
    r.entree = 6.0f;
    engine.traiter (channelPointers, 1, n, r);
    const float target = std::pow (10.0f, 6.0f / 20.0f);
    const SondeMoteur probe { engine };
    EXPECT_FLOAT_EQ (probe.secAvant (0, n), 1.0f + (target - 1.0f) / (float) n);
    EXPECT_EQ (probe.secAvant (0, 1), target) << "the ramp ends exactly on the target";
    EXPECT_NEAR (target, 1.9953f, 0.0001f);
}
