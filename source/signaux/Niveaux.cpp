/*
 * Builds test buffers whose level is known by construction. The stepped sine takes its amplitude
 * straight from each segment's level, while the two noises are drawn first and then scaled,
 * channel by channel, to the RMS asked for. Fixed seeds make the noise repeat from run to run.
 */
#include "signaux/Niveaux.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace signaux
{
juce::AudioBuffer<float> sinusParPaliers (int nbCanaux, double taux, double frequence, const std::vector<Segment>& segments)
{
    int total = 0;
    // Rounds each segment by itself, exactly as the filling loop does; rounding the summed
    // duration instead could leave the buffer a sample short or long.
    for (const auto& s : segments)
        total += (int) std::lround (s.secondes * taux);

    juce::AudioBuffer<float> tampon (nbCanaux, total);
    int i = 0;
    for (const auto& s : segments)
    {
        const double amplitude = std::pow (10.0, s.niveauDb / 20.0);
        // i runs on across segments, so the sine keeps its phase and only its amplitude steps.
        for (const int fin = i + (int) std::lround (s.secondes * taux); i < fin; ++i)
        {
            const auto v = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequence * i / taux));
            for (int c = 0; c < nbCanaux; ++c)
                tampon.setSample (c, i, v);
        }
    }
    return tampon;
}

namespace
{
/** Scales channel c so that its RMS sits at rmsDb dBFS. */
void fixerRms (juce::AudioBuffer<float>& tampon, int c, double rmsDb)
{
    const int n = tampon.getNumSamples();
    const float* x = tampon.getReadPointer (c);
    double carres = 0.0;
    for (int i = 0; i < n; ++i)
        carres += (double) x[i] * x[i];
    // The gain is the target RMS over the measured one: -20 dB asks for 0.1, so noise measured at
    // 0.5 is multiplied by 0.2.
    tampon.applyGain (c, 0, n, (float) (std::pow (10.0, rmsDb / 20.0) / std::sqrt (carres / std::max (1, n))));
}
}

juce::AudioBuffer<float> bruitRoseRms (int nbCanaux, double taux, double secondes, double rmsDb)
{
    const int n = (int) std::lround (secondes * taux);
    juce::AudioBuffer<float> tampon (nbCanaux, n);
    // One generator serves the channels in turn: each takes the next stretch of the sequence,
    // which keeps them independent.
    std::mt19937 generateur (1234);
    std::normal_distribution<double> blanc (0.0, 1.0);

    for (int c = 0; c < nbCanaux; ++c)
    {
        // Paul Kellett's pink filter: a -3 dB/octave slope within 0.05 dB above 9 Hz at 44.1 kHz.
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        auto* x = tampon.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            const double w = blanc (generateur);
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            x[i] = (float) (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
            // Set after the output is formed, so b6 adds the previous sample's noise, not this
            // one's.
            b6 = w * 0.115926;
        }
        fixerRms (tampon, c, rmsDb);
    }
    return tampon;
}

juce::AudioBuffer<float> bruitBlancGaussien (int nbCanaux, double taux, double secondes, double rmsDb)
{
    const int n = (int) std::lround (secondes * taux);
    juce::AudioBuffer<float> tampon (nbCanaux, n);
    std::mt19937 generateur (4321);
    std::normal_distribution<float> blanc (0.0f, 1.0f);
    for (int c = 0; c < nbCanaux; ++c)
    {
        auto* x = tampon.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            x[i] = blanc (generateur);
        fixerRms (tampon, c, rmsDb);
    }
    return tampon;
}
}
