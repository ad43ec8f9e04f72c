// Speed of one stereo engine, in seconds of audio processed per second (× real time), on a
// quiet program (nothing near the ceiling) and on a loud one (limiting all the time).
#include "engine/Moteur.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int tailleBloc = 512;

/** One second of stereo program: drums, noise and a bass, at a sample peak of `crete`. */
std::vector<std::vector<float>> programme (double taux, float crete)
{
    const double pi = std::acos (-1.0);
    std::vector<std::vector<float>> canaux (2, std::vector<float> ((size_t) taux));
    std::mt19937 hasard (3u);
    float plusGrand = 0.0f;
    for (size_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < canaux[k].size(); ++i)
        {
            const double t = (double) i / taux;
            const double temps = std::fmod (t, 0.25);
            const double kick = std::exp (-temps * 12.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-temps * 30.0)) * temps);
            const double bruit = ((double) hasard() / 4294967296.0 - 0.5) * std::exp (-std::fmod (t, 0.125) * 40.0);
            const double basse = std::sin (2.0 * pi * (k == 0 ? 55.0 : 55.4) * t) + 0.3 * std::sin (2.0 * pi * 165.0 * t);
            canaux[k][i] = (float) (kick + bruit + 0.4 * basse);
            plusGrand = std::max (plusGrand, std::abs (canaux[k][i]));
        }
    for (auto& c : canaux)
        for (auto& x : c)
            x *= crete / plusGrand;
    return canaux;
}

void traiterProgramme (benchmark::State& etat)
{
    const double taux = (double) etat.range (0);
    const bool fort = etat.range (1) != 0;

    Moteur moteur;
    moteur.preparer (taux, tailleBloc, 2);
    // Quiet: 20 dB under the ceiling. Loud: 12 dB of input gain on a full-scale program.
    const auto source = programme (taux, fort ? 1.0f : 0.1f);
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
}
}

BENCHMARK (traiterProgramme)
    ->ArgNames ({ "taux", "fort" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
