#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** The smallest required gain over the last `fenetre` samples, as a monotonic queue in a fixed
    ring: gains increase strictly from front to back, so the front is the minimum, and each
    sample enters and leaves once (amortised constant time, nothing allocated per sample). */
class MinimumGlissant
{
public:
    /** Sizes the ring for a window of `fenetre` samples and empties the queue (allocates). */
    void preparer (int fenetre);

    /** Adds the required gain g of sample time u (times must increase by 1 per call) and
        returns the smallest gain among times u − fenetre + 1 … u. */
    float ajouter (int64_t u, float g) noexcept
    {
        // An older gain at least as large can never be the minimum again: ties drop the older.
        while (finMin > debutMin && valeursMin[emplacement (finMin - 1)] >= g)
            --finMin;
        tempsMin[emplacement (finMin)] = u;
        valeursMin[emplacement (finMin)] = g;
        ++finMin;

        // The entry just appended never expires here, so the queue is never read empty.
        while (tempsMin[emplacement (debutMin)] <= u - fenetre)
            ++debutMin;
        return valeursMin[emplacement (debutMin)];
    }

private:
    std::size_t emplacement (int64_t compte) const noexcept { return (std::size_t) (compte % taille); }

    std::vector<int64_t> tempsMin; // sample time of each slot
    std::vector<float> valeursMin; // required gain of each slot
    int64_t debutMin = 0;          // entries removed from the front so far
    int64_t finMin = 0;            // entries appended so far
    int64_t taille = 1;            // ring slots: window + 2
    int64_t fenetre = 1;
};
