#pragma once

#include <algorithm>
#include <vector>

/** The smallest required gain over the last `fenetre` samples, with no branch that depends on
    the gains (van Herk, Gil and Werman). Time is cut into chunks of `fenetre` samples: a window
    is the end of one chunk and the start of the next, so its minimum is the smaller of the
    previous chunk's suffix minimum and the current chunk's prefix minimum, and a chunk's
    suffixes are worked out once it is complete. A monotonic queue does about as many
    comparisons, but behind branches that loud material makes unpredictable, on the chain the
    limiter waits for. A minimum has no rounding: the result is the same either way. */
class MinimumGlissant
{
public:
    /** Sizes the chunks for a window of `fenetre` samples, as if only gains of 1 had come
        (allocates). */
    void preparer (int fenetre);

    /** Adds the next required gain g (at most 1) and returns the smallest gain among the last
        `fenetre` ones. */
    float ajouter (float g) noexcept
    {
        recents[(std::size_t) position] = g;
        prefixe = std::min (prefixe, g);
        if (position + 1 < fenetre)
        {
            dernier = std::min (suffixes[(std::size_t) position + 1], prefixe);
            ++position;
        }
        else
        {
            dernier = prefixe;
            finirTroncon();
        }
        return dernier;
    }

    /** Whether every gain in the window is 1: then ones added keep returning 1, and leaving
        them out changes none of the minima after them (a window of ones is one wherever its
        chunks start). */
    bool toutAUn() const noexcept { return dernier >= 1.0f; }

private:
    void finirTroncon() noexcept;

    std::vector<float> recents;  // the current chunk's gains so far
    std::vector<float> suffixes; // the previous chunk's suffix minima
    float prefixe = 1.0f;        // the current chunk's minimum so far
    float dernier = 1.0f;        // the last minimum returned
    int position = 0;            // in the current chunk
    int fenetre = 1;
};
