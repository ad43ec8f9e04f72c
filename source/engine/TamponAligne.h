#pragma once

#include <cstddef>
#include <new>
#include <vector>

/** Allocates on 64-byte boundaries: the AVX-512 loops that read their inputs a cache line at a
    time (ConvolutionDemiBande) then start at the buffer's first sample. */
template <typename T>
struct AllocateurAligne
{
    using value_type = T;
    static constexpr std::align_val_t alignement { 64 };

    AllocateurAligne() = default;
    template <typename U>
    AllocateurAligne (const AllocateurAligne<U>&) noexcept
    {
    }

    T* allocate (std::size_t n) { return static_cast<T*> (::operator new (n * sizeof (T), alignement)); }
    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, alignement); }

    template <typename U>
    bool operator== (const AllocateurAligne<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!= (const AllocateurAligne<U>&) const noexcept { return false; }
};

using TamponAligne = std::vector<float, AllocateurAligne<float>>;
