#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>

namespace mirelda::autoreglage
{
/** What the engine did to the capture at one input gain. */
struct Simulation
{
    double sonie;      // integrated loudness of the output, LUFS; minus infinity when unmeasurable
    double crete;      // oversampled peak of the gained input, dB relative to full scale
    double ecrasement; // largest peak reduction of the clipper and the limiter together, dB
};

/** Runs fresh engines over one capture at the auto-adjust settings (ceiling −1 dBTP, Clip / Limit
    50, Soft 30, no delta), remembering each gain's outcome for the life of the object. */
class Simulateur
{
public:
    /** The capture must outlive the simulator; nbCanaux (1 or 2) of its channels are used. */
    Simulateur (const juce::AudioBuffer<float>& capture, double taux, int nbCanaux);

    /** The outcome at this gain in dB; a gain asked for again (to the thousandth) is not rerun. */
    Simulation simuler (double gain);

private:
    Simulation executer (double gain);

    const juce::AudioBuffer<float>& capture;
    const double taux;
    const int nbCanaux;
    std::map<long, Simulation> memo;
    // The capture and the silence after it, processed in place: kept from one run to the next,
    // since allocating megabytes anew costs each run the first touch of every page.
    juce::AudioBuffer<float> travail;
};
}
