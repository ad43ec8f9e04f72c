#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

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

    // Bumped by every counter reset, so that an over event counted before a reset never
    // changes the counts after it. Written by the resetters (audio and message threads).
    std::atomic<uint32_t> generationCompteurs { 0 };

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

    /** Drops the levels gathered since the last read: a reader that comes after a long time
        away (an editor opened minutes after the last one closed) starts from what plays now. */
    void oublierNiveaux() noexcept
    {
        for (auto* niveau : { &creteEntree, &creteSortie, &clipDb, &limitDb })
            prendre (*niveau);
    }

    /** Sets both counters to 0 (start of playback, a click on the panel). Safe from any thread
        while the engine runs; an event already in progress stays out of the new counts. */
    void remettreCompteursAZero() noexcept
    {
        generationCompteurs.fetch_add (1);
        depassements.exchange (0);
        picsFantomes.exchange (0);
    }

    /** Counts a new over event, as a ghost until a plain sample goes over. Returns the
        generation the event belongs to, for retirerFantome. */
    uint32_t compterDepassement() noexcept
    {
        // Ghosts first and reset in the opposite order: a racing reset can then drop the ghost
        // count with the event but never leave more ghosts than overs.
        picsFantomes.fetch_add (1);
        depassements.fetch_add (1);
        return generationCompteurs.load();
    }

    /** The event of that generation had a plain sample over: it is no ghost. Does nothing if
        the counters were reset since, and never takes the count below 0. */
    void retirerFantome (uint32_t generation) noexcept
    {
        if (generationCompteurs.load() != generation)
            return;
        int32_t n = picsFantomes.load();
        while (n > 0 && ! picsFantomes.compare_exchange_weak (n, n - 1))
        {
        }
    }
};

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free
               && std::atomic<uint32_t>::is_always_lock_free);
