#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The host's bypass, done the way a latency-compensating host needs it: the unprocessed input comes
    out delayed by exactly the latency the plug-in reports, so toggling bypass never shifts the track
    in time. The delay line is fed on every block, bypassed or not, and the switch crossfades over
    10 ms, so toggling mid-stream adds no click of its own. */
class Contournement
{
public:
    /** Sizes everything for a sample rate, a latency and the largest chunk; may allocate. */
    void preparer (double tauxEchantillonnage, int latence, int tailleBlocMax);

    /** Before the engine runs on a chunk: keeps that chunk's input, delayed by the latency, aside. */
    void memoriser (const float* const* canaux, int nbCanaux, int n) noexcept;

    /** After the engine: blends the kept input in place of the processed chunk as far as bypass is on. */
    void restituer (float* const* canaux, int nbCanaux, int n, bool contourne) noexcept;

private:
    juce::AudioBuffer<float> ligne;   // ring of the last `latence` input samples per channel
    juce::AudioBuffer<float> retarde; // the current chunk's input, `latence` samples late
    int latence = 1;
    int position = 0;
    float melange = 0.0f;    // 0 = processed, 1 = bypassed
    bool premierBloc = true; // the first chunk after preparing starts in its own state, without a fade
    float pasMelange = 1.0f;
};
