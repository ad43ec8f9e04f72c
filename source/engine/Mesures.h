#pragma once

#include <atomic>
#include <cstdint>

/** What the engine publishes for other threads. One writer (the thread running the engine);
    readers take each level with an exchange against 0, receiving the maximum since their last
    read, and load the counters. */
struct Mesures
{
    std::atomic<float> creteEntree { 0.0f }; // IN: largest oversampled input peak after gain, linear
    std::atomic<float> creteSortie { 0.0f }; // OUT: largest estimated output true peak, linear
    std::atomic<float> clipDb { 0.0f };      // CLIP: largest overshoot of the clip threshold, dB
    std::atomic<float> limitDb { 0.0f };     // LIMIT: deepest limiter gain reduction, dB
    std::atomic<int32_t> depassements { 0 }; // over events of the input's true peak above the ceiling
    std::atomic<int32_t> picsFantomes { 0 }; // those overs in which no plain sample went over

    /** Raises a level to v if v is larger (the engine's publication). */
    static void eleverAu (std::atomic<float>& niveau, float v) noexcept
    {
        float courant = niveau.load (std::memory_order_relaxed);
        while (v > courant && ! niveau.compare_exchange_weak (courant, v, std::memory_order_relaxed))
        {
        }
    }

    /** Takes a level and restarts its accumulation (the readers' side). */
    static float prendre (std::atomic<float>& niveau) noexcept { return niveau.exchange (0.0f, std::memory_order_relaxed); }
};

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free);
