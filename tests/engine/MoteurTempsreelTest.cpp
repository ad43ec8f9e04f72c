// The audio thread's call allocates nothing, whatever it processes.
#include "helpers/CompteurAllocations.h"
#include "signaux/Signaux.h"

#include "engine/Moteur.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>

namespace
{
void* volatile observed = nullptr; // keeps the allocations below from being elided

// An alignment of 64 is stricter than what plain operator new guarantees on the usual platforms,
// so new Aligned goes through the overload that takes an alignment.
struct alignas (64) Aligned
{
    float x[16];
};
}

TEST (MoteurRealTime, allocationCounterSeesEveryWayOfAllocatingOnce)
{
    struct Case
    {
        const char* how;
        void (*allocate)();
        // Compared for equality, so a route counted twice, such as an operator new whose inner
        // malloc is counted as well, fails just like one that is missed.
        int expected;
    };
    const Case cases[] = {
        { "operator new", [] { observed = new int (1); delete static_cast<int*> (observed); }, 1 },
        { "aligned operator new", [] { observed = new Aligned; delete static_cast<Aligned*> (observed); }, 1 },
        { "malloc", [] { observed = std::malloc (64); std::free (observed); }, 1 },
        { "calloc", [] { observed = std::calloc (16, 4); std::free (observed); }, 1 },
        { "malloc then realloc", [] { observed = std::malloc (16); observed = std::realloc (observed, 4096); std::free (observed); }, 2 },
        { "aligned_alloc", [] { observed = std::aligned_alloc (64, 64); std::free (observed); }, CompteurAllocations::compteAligneesC },
        { "posix_memalign",
          [] {
              // Starting from null keeps the final free harmless if posix_memalign fails; observed
              // then keeps its earlier value.
              void* p = nullptr;
              if (posix_memalign (&p, 64, 64) == 0)
                  observed = p;
              std::free (p);
          },
          CompteurAllocations::compteAligneesC },
    };
    // Each case frees what it allocates inside the counted scope: frees do not count.
    for (const auto& c : cases)
    {
        // A new counter for each case: the expected numbers hold only if counting starts from zero
        // here.
        CompteurAllocations counter;
        c.allocate();
        EXPECT_EQ (counter.nombre(), c.expected) << c.how;
    }
}

TEST (MoteurRealTime, allocationCounterCatchesABufferGrowingInsideAnAudioBlock)
{
    juce::AudioBuffer<float> buffer (2, 64); // prepared beforehand, as a processor would
    int allocations = 0;
    {
        CompteurAllocations counter; // a deliberately wrong audio block
        // Going from 64 to 4096 samples per channel exceeds what the buffer holds, so it has to
        // get new memory.
        buffer.setSize (2, 4096);
        // Copied out while the counter is alive, so the assertion itself runs outside the counted
        // scope.
        allocations = counter.nombre();
    }
    EXPECT_GE (allocations, 1) << "JUCE's buffers allocate with malloc or calloc, not operator new";
}

TEST (MoteurRealTime, traiterAllocatesNothing)
{
    struct Case
    {
        double rate;
        int channels;
        float inputGain;
        bool delta;
    };
    for (const Case c : { Case { 48000.0, 2, 0.0f, false }, Case { 44100.0, 1, 24.0f, false }, Case { 96000.0, 2, 24.0f, true },
                          Case { 384000.0, 2, 12.0f, false } })
    {
        Moteur engine;
        // Preparation may allocate, so it stays outside the counted scope, as do the signal and
        // the settings.
        engine.preparer (c.rate, 1024, c.channels);
        Signal signal = signaux::programmeDense (c.rate, 0.05, c.channels);
        Reglages r;
        r.entree = c.inputGain;
        r.delta = c.delta;

        int allocations = 0;
        // Only whole blocks are run and the remainder is dropped: 0.05 s at 48 kHz is 2400
        // samples, which makes two calls of 1024.
        for (size_t start = 0; start + 1024 <= signal[0].size(); start += 1024)
        {
            float* channelPointers[2] = { signal[0].data() + start, c.channels > 1 ? signal[1].data() + start : nullptr };
            // Built after the channel pointers and destroyed at the end of each turn, so it covers
            // the engine's call and the plain float changes below it.
            CompteurAllocations counter;
            engine.traiter (channelPointers, c.channels, 1024, r);
            // Changed after the call, so the next one starts from the old targets and has to move
            // to new ones. At least two blocks are needed for this to matter.
            r.plafond = r.plafond == -1.0f ? -6.0f : -1.0f; // moving settings run the ramps too
            r.caractere = r.caractere == 50.0f ? 100.0f : 50.0f;
            allocations += counter.nombre();
        }
        EXPECT_EQ (allocations, 0) << "allocations inside traiter at " << c.rate << " Hz, " << c.channels << " channels";
    }
}
