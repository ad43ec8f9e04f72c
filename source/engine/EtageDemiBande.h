#pragma once

#include "engine/TamponAligne.h"
#include "engine/VersionsProcesseur.h"

#include <cstddef>
#include <vector>

/** One ×2 stage of the oversampler: a linear-phase half-band equiripple FIR on the way up
    (zero-stuffing, so only half its taps meet non-zero inputs) and another on the way down
    (keeping every second output), designed with the given transition widths (fractions of the
    stage's higher rate) and stop-band levels in dB.

    It computes the same sums in the same order as JUCE's Oversampling2TimesEquirippleFIR with
    the same settings, so both give the same samples; but instead of shifting its whole filter
    state at every sample, it appends each block after a prefix holding the history the filters
    need, convolves the block in one vectorised pass, and keeps the new prefix for the next one. */
class EtageDemiBande
{
public:
    EtageDemiBande (VersionProcesseur version, int nbCanaux, float largeurHaut, float attenuationHautDb, float largeurBas, float attenuationBasDb);

    /** Sizes the buffers for blocks of up to tailleEntreeMax samples at the stage's lower rate,
        then clears the state. With the constructor, the only calls that allocate. */
    void initProcessing (int tailleEntreeMax);

    /** Clears the filters' histories: the stage behaves as if it had only ever seen silence. */
    void reset() noexcept;

    /** Up-samples n samples of channel `canal` into getSortie (canal), 2n samples. */
    void processSamplesUp (const float* entree, int canal, int n) noexcept;

    /** Down-samples the 2n samples held in getSortie (canal) into n samples of `sortie`. */
    void processSamplesDown (float* sortie, int canal, int n) noexcept;

    /** The stage's buffer at its higher rate: written by processSamplesUp, read by
        processSamplesDown, and free to be modified in between. */
    float* getSortie (int canal) noexcept { return tamponSortie[(std::size_t) canal].data(); }

    /** Delay of the two filters together, in samples at the stage's higher rate. */
    float getLatencyInSamples() const noexcept;

private:
    /** The half of a half-band filter that multiplies anything: the taps at odd distance from
        the centre, from the outermost in (one per symmetric pair), and the centre tap. */
    struct Filtre
    {
        std::vector<float> coefs;
        int demiOrdre = 0; // distance from the first tap to the centre tap
        float centre = 0.0f;
    };

    static Filtre concevoir (float largeur, float attenuationDb);

    /** processSamplesUp and processSamplesDown, each compiled for every version (their bodies,
        monter and descendre, inlined into each). */
    void monter (const float* entree, int canal, int n) noexcept;
    void descendre (float* sortie, int canal, int n) noexcept;
    void monterPortable (const float* entree, int canal, int n) noexcept;
    ORVANE_CIBLE_V3 void monterV3 (const float* entree, int canal, int n) noexcept;
    ORVANE_CIBLE_V4 void monterV4 (const float* entree, int canal, int n) noexcept;
    void descendrePortable (float* sortie, int canal, int n) noexcept;
    ORVANE_CIBLE_V3 void descendreV3 (float* sortie, int canal, int n) noexcept;
    ORVANE_CIBLE_V4 void descendreV4 (float* sortie, int canal, int n) noexcept;

    VersionProcesseur version;
    int nbCanaux;
    Filtre haut, bas;

    // Per channel, each a history prefix followed by room for one block.
    std::vector<TamponAligne> histoHaut;    // inputs ×2 (the zero-stuffing's gain)
    std::vector<TamponAligne> histoPairs;   // even samples at the higher rate
    std::vector<TamponAligne> histoImpairs; // odd samples at the higher rate
    std::vector<TamponAligne> tamponSortie; // the up-sampled block
    TamponAligne convolues;                 // one block of filter outputs
};
