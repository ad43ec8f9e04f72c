#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hote
{
/** The length of `entree` samples at `tauxEntree` once converted to `tauxSortie` (whole rates,
    Hz): the nearest whole count to the exact ratio, a half down, as the converter's own flush
    gives it. */
std::int64_t longueurConvertie (std::int64_t entree, int tauxEntree, int tauxSortie);

/** Converts a stream of one or two channels from one sample rate to another with libsoxr at very
    high quality (28 bits of precision, its pass band up to 91.3 % of the lower Nyquist frequency),
    linear phase, so that no peak moves in time and the limiter after it sees the waveform as it
    will be delivered. The output lines up with the input
    (the filter's delay is the converter's to remove, and it does), and holds exactly
    longueurConvertie samples of it. It pulls its input a block at a time from a source and holds
    one block of it: a stream of any length takes the same memory. */
class ConversionTaux
{
public:
    /** What gives the next input samples: up to n of each channel, fewer only at the end. */
    using Source = std::function<int (float* const* canaux, int n)>;

    ConversionTaux();
    ~ConversionTaux();
    ConversionTaux (const ConversionTaux&) = delete;
    ConversionTaux& operator= (const ConversionTaux&) = delete;

    /** Sets it up for that conversion; fails with the converter's reason. */
    juce::Result ouvrir (int tauxEntree, int tauxSortie, int nbCanaux);

    /** Back to the state of a fresh converter, for another pass over the same input, which then
        gives the same samples to the bit. */
    void recommencer();

    /** Gives the next n samples (at most) of each channel into canaux, pulling input from
        `source` as it needs it; returns how many, fewer than n only at the end, then 0. */
    int lire (const Source& source, float* const* canaux, int n);

    int getTauxEntree() const { return tauxEntree; }
    int getTauxSortie() const { return tauxSortie; }

private:
    struct Soxr;
    std::unique_ptr<Soxr> soxr;
    int tauxEntree = 0, tauxSortie = 0, nbCanaux = 0;

    // One block of input pulled and not yet taken by the converter, planar.
    std::vector<float> entree;
    int debut = 0, dansEntree = 0;

    // This pass.
    std::int64_t lus = 0, donnes = 0;
    bool entreeFinie = false;
    std::int64_t attendus = -1; // once the input has ended: the samples the output holds
};
}
