#pragma once

#include "autoreglage/PonderationK.h"
#include "autoreglage/Reechantillonneur.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace mirelda::autoreglage
{
/** An integrated loudness reading. */
struct SonieIntegree
{
    bool valide = false; // at least one block, finite value
    double lufs = -std::numeric_limits<double>::infinity();
};

/** The loudness meter (ITU-R BS.1770) over a stream of any length: it keeps the last 400 ms of
    the weighted signal and the power of each 400 ms block (ten a second), nothing more. */
class CompteurSonie
{
public:
    /** nbCanaux: 1 or 2, both weighing 1. A rate of 0 or less counts as 48 kHz. Whole rates are
        first resampled to the nearest of 12, 24, 48, 96 or 192 kHz, but a rate of 48 kHz or less
        never to a lower one (16 kHz goes to 24 kHz, 32 kHz to 48 kHz). */
    CompteurSonie (double taux, int nbCanaux);

    /** Feeds the next n samples of each channel. However the stream is split, the blocks come
        out the same to the bit. */
    void ajouter (const float* const* canaux, int n);

    /** The integrated loudness of everything fed so far. */
    SonieIntegree lire() const;

    /** The power of each block completed so far, 400 ms long, one every 100 ms: the mean square
        of the weighted signal, the channels' added. */
    const std::vector<double>& blocs() const noexcept { return puissances; }

private:
    /** Weights n samples (at the meter's rate) into the rings, closing the blocks they end. */
    void ponderer (const float* const* entrees, int n);
    double puissanceBloc() const;

    int nbCanaux;
    int N = 0, H = 0;                                   // block length and step, samples at the meter's rate
    std::vector<Reechantillonneur> reechantillonneurs;  // one a channel, none at a standard rate
    std::array<std::vector<float>, 2> reechantillonnes; // one piece's resampled input, reused
    std::vector<FiltreK> filtres;
    std::array<std::vector<float>, 2> anneaux; // the last N weighted samples of each channel
    int position = 0;                          // where the next weighted sample goes in the rings
    int64_t nbPonderes = 0;                    // weighted samples so far
    int64_t prochaineFin = 0;                  // the count of weighted samples that ends the next block
    std::vector<double> puissances;
};

/** Both gates over block powers: those of one meter, or of several pooled (the files of an
    album in turn). No block above the absolute gate gives an invalid reading. */
SonieIntegree integrer (const std::vector<double>& blocs);
}
