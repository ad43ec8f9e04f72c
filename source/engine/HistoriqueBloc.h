#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

/** The last Taille samples of one channel up to any sample of the current block, newest first,
    as one contiguous window. The block's samples are laid out in falling addresses in front of
    the previous blocks' last Taille − 1, so every window is a plain slice, and a window is read
    only once the whole block is written: a wide load never waits for a store just made to the
    same place, as it would when each sample is pushed right before its window is read. */
template <int Taille>
class HistoriqueBloc
{
public:
    /** Room for blocks of up to tailleBlocMax samples (allocates), then effacer. */
    void preparer (int tailleBlocMax)
    {
        debutHistorique = (std::size_t) tailleBlocMax;
        valeurs.assign ((std::size_t) tailleBlocMax + Taille - 1, 0.0f);
    }

    /** Forgets everything: every window reads as zeros until new samples come. */
    void effacer() noexcept { std::fill (valeurs.begin(), valeurs.end(), 0.0f); }

    /** Sample i of the current block. */
    void ecrire (int i, float x) noexcept { valeurs[debutHistorique - 1 - (std::size_t) i] = x; }

    /** The window ending with sample i of the current block: entry l is the sample l places
        before it. Samples 0 … i of the block must have been written. */
    const float* fenetre (int i) const noexcept { return valeurs.data() + debutHistorique - 1 - i; }

    /** After a block of n samples: its last Taille − 1 samples become the history before the next. */
    void finirBloc (int n) noexcept
    {
        std::memmove (valeurs.data() + debutHistorique, valeurs.data() + debutHistorique - n, sizeof (float) * (Taille - 1));
    }

private:
    std::vector<float> valeurs;        // the current block, newest first, then the history
    std::size_t debutHistorique = 0;   // where the history before the current block starts
};
