#pragma once

#include <cstddef>

/** Counts the heap allocations made by the current thread while it is alive, through malloc,
    calloc, realloc, aligned_alloc, posix_memalign or operator new: wrap a call that must not
    allocate (the audio thread's code) and check nombre(). */
class CompteurAllocations
{
public:
    CompteurAllocations() noexcept;
    ~CompteurAllocations();
    CompteurAllocations (const CompteurAllocations&) = delete;
    CompteurAllocations& operator= (const CompteurAllocations&) = delete;

    /** Allocations since construction, on this thread. */
    int nombre() const noexcept;

    /** The largest single allocation since construction, on this thread, in bytes. */
    std::size_t plusGrande() const noexcept;

    /** Whether aligned_alloc and posix_memalign are counted: not under ThreadSanitizer, whose
        allocation hook (what counts in its builds) misses them. */
#if defined(__SANITIZE_THREAD__)
    static constexpr bool compteAligneesC = false;
#else
    static constexpr bool compteAligneesC = true;
#endif
};
