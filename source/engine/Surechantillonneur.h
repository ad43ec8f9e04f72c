#pragma once

#include "engine/EtageDemiBande.h"

#include <vector>

/** The engine's oversampler: 0 to 3 cascaded ×2 half-band stages, factor 1, 2, 4 or 8.

    It gives the same samples and the same fractional latency as
    juce::dsp::Oversampling<float> (nbCanaux, nbEtages, filterHalfBandFIREquiripple,
    maximum quality, no integer latency), and keeps that class's method names so that one
    replaces the other line for line; each stage is computed block-wise and vectorised
    (EtageDemiBande) instead of one sample at a time. With 0 stages it is a copy through a
    buffer of its own, with no latency. */
class Surechantillonneur
{
public:
    /** Designs the filters for nbCanaux channels (at least 1) and nbEtages stages (0 to 3),
        computed in `version`. */
    Surechantillonneur (int nbCanaux, int nbEtages, VersionProcesseur version = versionRetenue());

    /** Sizes every buffer for blocks of up to tailleBlocMax samples, then resets. With the
        constructor, the only calls that allocate. */
    void initProcessing (int tailleBlocMax);

    /** Clears every filter history. */
    void reset() noexcept;

    /** Oversamples n samples (at most the prepared maximum; initProcessing must have run) of
        the first nbCanaux channels (at most the constructor's).
        Returns nbCanaux channel pointers to n × getOversamplingFactor() samples each, which the
        caller may modify in place before processSamplesDown. */
    float* const* processSamplesUp (const float* const* entree, int nbCanaux, int n) noexcept;

    /** Brings those oversampled channels back to n samples per channel into `sortie`. */
    void processSamplesDown (float* const* sortie, int nbCanaux, int n) noexcept;

    /** Delay from input to output, in samples at the lower rate; fractional. */
    float getLatencyInSamples() const noexcept;

    int getOversamplingFactor() const noexcept { return 1 << (int) etages.size(); }

private:
    int nbCanaux;
    std::vector<EtageDemiBande> etages;
    std::vector<std::vector<float>> copieDirecte; // the oversampled signal when there is no stage
    std::vector<float*> canauxSurech;             // what processSamplesUp hands out
};
