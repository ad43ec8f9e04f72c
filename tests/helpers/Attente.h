#pragma once

// Waiting on a condition that other threads bring about: the worker, the audio thread or the
// network run at the machine's pace, whatever its load and instrumentation.
#include <chrono>
#include <functional>
#include <thread>

/** Asks `condition` every millisecond until it holds; false only after `limit`, which only a
    fault takes. */
inline bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::minutes (1))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
