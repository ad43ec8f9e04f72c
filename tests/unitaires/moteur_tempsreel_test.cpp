// The audio thread's call allocates nothing, whatever it processes.
#include "helpers/CompteurAllocations.h"
#include "helpers/Signaux.h"

#include "engine/Moteur.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts the allocations made while Moteur::traiter runs, over several rates, channel counts,
// gains and the delta mode. A first test proves that the counter notices an allocation, without
// which a count of 0 would mean nothing.
std::vector<float>* volatile observe = nullptr; // keeps the allocation below from being elided
}

TEST (MoteurRealTime, allocationCounterSeesAnAllocation)
{
    CompteurAllocations counter;
    observe = new std::vector<float> (16);
    delete observe;
    // At least two: the vector object itself and the buffer for its 16 floats.
    EXPECT_GE (counter.nombre(), 2);
}

TEST (MoteurRealTime, traiterAllocatesNothing)
{
    struct Case { double rate; int channels; float inputGain; bool delta; };
    for (const Case c : { Case { 48000.0, 2, 0.0f, false }, Case { 44100.0, 1, 24.0f, false }, Case { 96000.0, 2, 24.0f, true },
                          Case { 384000.0, 2, 12.0f, false } })
    {
        Moteur engine;
        engine.preparer (c.rate, 1024, c.channels);
        Signal signal = Signaux::programmeDense (c.rate, 0.05, c.channels);
        Reglages r;
        r.entree = c.inputGain;
        r.delta = c.delta;

        int allocations = 0;
        // Only whole blocks are run: at 48 kHz the 2400 samples give two, at 384 kHz the 19200
        // give eighteen.
        for (size_t start = 0; start + 1024 <= signal[0].size(); start += 1024)
        {
            float* channelPointers[2] = { signal[0].data() + start, c.channels > 1 ? signal[1].data() + start : nullptr };
            // Created anew right before the call, so that the signal and engine set up earlier
            // stay out of the count.
            CompteurAllocations counter;
            engine.traiter (channelPointers, c.channels, 1024, r);
            r.plafond = r.plafond == -1.0f ? -6.0f : -1.0f; // moving settings run the ramps too
            r.caractere = r.caractere == 50.0f ? 100.0f : 50.0f;
            allocations += counter.nombre();
        }
        EXPECT_EQ (allocations, 0) << "allocations inside traiter at " << c.rate << " Hz, " << c.channels << " channels";
    }
}
