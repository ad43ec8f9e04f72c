#pragma once

#include "engine/FiltresEnBloc.h"

#include <cstddef>
#include <cstring>
#include <vector>

/** One channel's last `historique` samples followed by the current block, oldest first: what a
    filter run over the whole block (FiltresEnBloc) reads as plain slices, with the room past
    the block that its tiles need. */
class HistoriqueChrono
{
public:
    /** Room for `historique` samples and blocks of up to tailleBlocMax (allocates), all zeros. */
    void preparer (int historiqueVoulu, int tailleBlocMax)
    {
        historique = (std::size_t) historiqueVoulu;
        valeurs.assign (historique + (std::size_t) tailleBlocMax + FiltresEnBloc::tuileMax, 0.0f);
    }

    /** Sample 0 of the current block; bloc()[−historique] is the oldest sample kept. */
    float* bloc() noexcept { return valeurs.data() + historique; }
    const float* bloc() const noexcept { return valeurs.data() + historique; }

    /** After a block of n samples: the last `historique` samples become the history before the next. */
    void finirBloc (int n) noexcept
    {
        std::memmove (valeurs.data(), valeurs.data() + n, sizeof (float) * historique);
    }

private:
    std::vector<float> valeurs;
    std::size_t historique = 0;
};
