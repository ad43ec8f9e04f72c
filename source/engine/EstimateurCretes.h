#pragma once

#include "engine/FiltresMiroirs.h"
#include "engine/TableInterpolation.h"

#include <vector>

/** The true-peak detector over whole blocks: for each sample, the true peak around the sample
    64 places back, from the 16 phases of the interpolation table filtered over the block in
    mirror pairs (FiltresMiroirs) and the choice of estimerCretesVraies. */
class EstimateurCretes
{
public:
    /** Folds the table (taps reversed: TableInterpolation::inverser) and sizes the buffers for
        up to 2 channels and blocks of up to tailleBlocMax samples, computed in `version`.
        Allocates. */
    void preparer (const TableInterpolation::Table& inverse, int tailleBlocMax, VersionProcesseur version);

    /** Estimates channel k (0 or 1) over a block of n samples, bloc[0 … n − 1], preceded by at
        least nbPrises samples of history and followed by FiltresEnBloc::tuileMax of room.
        Returns its n estimates, valid until the next call for the same channel. */
    const float* estimer (int k, const float* bloc, int n) noexcept;

    /** Rows of estimates and of phases: a block's length plus the room the filters need. */
    int getEcart() const noexcept { return ecart; }

private:
    FiltresMiroirs::Replis replisPaires, replisImpaires;
    std::vector<float> phases; // one channel at a time, rows of ecart
    std::vector<float> cretes; // per channel, a row of ecart
    int ecart = 0;
    VersionProcesseur version = VersionProcesseur::portable;
};
