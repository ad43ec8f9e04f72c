// One whole auto-adjust analysis (loudness of the capture, engine simulations, decision) of a
// 6-second stereo 48 kHz capture. Goal: under 1.5 s each.
#include "autoreglage/Analyse.h"
#include "autoreglage/Sonie.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double taux = 48000.0;

/** A beat-like capture: a 55 Hz bass under noise hits every 250 ms that decay in 60 ms, so that
    its peaks stand well above its loudness, as a mix's drums do. Scaled by gain. */
juce::AudioBuffer<float> captureRythmee (float gain)
{
    const int n = (int) (6.0 * taux);
    juce::AudioBuffer<float> capture (2, n);
    juce::Random hasard (42);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / taux;
        const double depuisCoup = std::fmod (t, 0.25);
        const double basse = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t);
        for (int c = 0; c < 2; ++c)
        {
            const double coup = (hasard.nextFloat() * 2.0f - 1.0f) * std::exp (-depuisCoup / 0.06);
            capture.setSample (c, i, gain * (float) (basse + 0.7 * coup));
        }
    }
    return capture;
}

void analyseComplete (benchmark::State& etat, float gain)
{
    const auto capture = captureRythmee (gain);
    juce::String explication;
    for (auto _ : etat)
    {
        auto resultat = mirelda::autoreglage::analyser (capture, taux);
        benchmark::DoNotOptimize (resultat);
        explication = resultat.explication;
    }
    etat.SetLabel ((juce::String (mirelda::autoreglage::mesurer (capture, taux).lufs, 1) + " LUFS in: " + explication).toStdString());
}

// Loud: already above -10 LUFS, one simulation. Quiet: about 12 dB under, the gain search runs.
void analyseCaptureForte (benchmark::State& etat) { analyseComplete (etat, 1.0f); }
void analyseCaptureDouce (benchmark::State& etat) { analyseComplete (etat, 0.25f); }
}

BENCHMARK (analyseCaptureForte)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (analyseCaptureDouce)->Unit (benchmark::kMillisecond)->Iterations (3);
