// Speed of one stereo engine, in seconds of audio processed per second (× real time) and in
// time per stereo sample, on a quiet program (nothing near the ceiling) and on a loud one
// (limiting all the time).
#include "Horloge.h"
#include "engine/BlocHote.h"
#include "engine/Moteur.h"
#include "signaux/Signaux.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int tailleBloc = tailleBlocHote;

void traiterProgramme (benchmark::State& etat)
{
    const double taux = (double) etat.range (0);
    const bool fort = etat.range (1) != 0;

    Moteur moteur;
    moteur.preparer (taux, tailleBloc, 2);
    // Quiet: 20 dB under the ceiling. Loud: 12 dB of input gain on a full-scale program.
    const auto source = signaux::programmeCourt (taux, fort ? 1.0f : 0.1f);
    Reglages r;
    r.entree = fort ? 12.0f : 0.0f;

    std::vector<float> gauche (tailleBloc), droite (tailleBloc);
    float* canaux[2] = { gauche.data(), droite.data() };
    size_t position = 0;
    for (auto _ : etat)
    {
        if (position + tailleBloc > source[0].size())
            position = 0;
        std::copy_n (source[0].begin() + (long) position, tailleBloc, gauche.begin());
        std::copy_n (source[1].begin() + (long) position, tailleBloc, droite.begin());
        position += tailleBloc;
        moteur.traiter (canaux, 2, tailleBloc, r);
        benchmark::DoNotOptimize (gauche.data());
        benchmark::DoNotOptimize (droite.data());
    }
    etat.counters["xTempsReel"] = benchmark::Counter ((double) etat.iterations() * tailleBloc / taux, benchmark::Counter::kIsRate);
    rapporterParEchantillon (etat, (double) etat.iterations() * tailleBloc);
}
}

BENCHMARK (traiterProgramme)
    ->ArgNames ({ "taux", "fort" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
