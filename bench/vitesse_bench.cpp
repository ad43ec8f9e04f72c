// Speed of the engine's oversampler against the framework's it replaces (juce::dsp::Oversampling,
// up then down, stereo blocks of 512 samples at 48 kHz), counted in × real time of CPU time and
// per stereo host sample in ns and in cycles of the measured clock.
#include "Horloge.h"
#include "engine/BlocHote.h"
#include "engine/Surechantillonneur.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>
#include <random>

namespace
{
constexpr int taille = tailleBlocHote;
constexpr double taux = 48000.0;

juce::AudioBuffer<float> bruit (int canaux, int n)
{
    juce::AudioBuffer<float> b (canaux, n);
    std::mt19937 alea (7);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    for (int k = 0; k < canaux; ++k)
        for (int i = 0; i < n; ++i)
            b.setSample (k, i, d (alea));
    return b;
}

// Runs `bloc` once per iteration on a stereo block of 512 samples and reports the speed.
template <typename Bloc>
void mesurer (benchmark::State& etat, Bloc&& bloc)
{
    for (auto _ : etat)
        bloc();
    const double echantillons = (double) etat.iterations() * taille;
    etat.counters["xTempsReel"] = benchmark::Counter (echantillons / taux, benchmark::Counter::kIsRate);
    rapporterParEchantillon (etat, echantillons);
}

void OversamplerJuce (benchmark::State& etat)
{
    juce::dsp::Oversampling<float> os (2, (size_t) etat.range (0), juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
    os.initProcessing (taille);
    auto tampon = bruit (2, taille);
    mesurer (etat, [&] {
        juce::dsp::AudioBlock<float> bloc (tampon);
        auto haut = os.processSamplesUp (bloc);
        benchmark::DoNotOptimize (haut.getChannelPointer (0));
        os.processSamplesDown (bloc);
        benchmark::ClobberMemory();
    });
}

void OversamplerOurs (benchmark::State& etat)
{
    Surechantillonneur os (2, (int) etat.range (0));
    os.initProcessing (taille);
    auto tampon = bruit (2, taille);
    mesurer (etat, [&] {
        float* const* haut = os.processSamplesUp (tampon.getArrayOfReadPointers(), 2, taille);
        benchmark::DoNotOptimize (haut[0]);
        os.processSamplesDown (tampon.getArrayOfWritePointers(), 2, taille);
        benchmark::ClobberMemory();
    });
}
} // namespace

BENCHMARK (OversamplerJuce)->Arg (3)->Arg (2)->Arg (1);
BENCHMARK (OversamplerOurs)->Arg (3)->Arg (2)->Arg (1);
