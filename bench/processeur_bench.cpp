// Speed of the plug-in as a host runs it, for the race against x42-dpl (pair_bench.cpp): the
// processor's whole block path (the bypass's delay line, Auto's capture, the parameters read,
// the engine) on the loud program, 12 dB of input gain into a −1 dBTP ceiling, stereo blocks of
// 512 samples, once per version of the hot loops.
#include "Horloge.h"
#include "engine/BlocHote.h"
#include "processor/OrvaneProcessor.h"
#include "signaux/Signaux.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int tailleBloc = tailleBlocHote;

void traiterProcesseur (benchmark::State& etat)
{
    const double taux = (double) etat.range (0);
    const auto version = (VersionProcesseur) etat.range (1);
    etat.SetLabel (nomVersion (version));
    if (versionProcesseur() < version)
    {
        etat.SkipWithError ((std::string ("this processor does not run ") + nomVersion (version)).c_str());
        return;
    }

    OrvaneProcessor processeur;
    ecrireParametre (*processeur.parametres.getParameter (ids::entree), 12.0f);
    ecrireParametre (*processeur.parametres.getParameter (ids::plafond), -1.0f);
    processeur.prepareToPlay (taux, tailleBloc);
    // The same engine in the version under test (the host's preparation picked this process's).
    processeur.moteur.preparer (taux, tailleBloc, 2, version);

    const auto source = signaux::programmeCourt (taux, 1.0f);
    juce::AudioBuffer<float> bloc (2, tailleBloc);
    juce::MidiBuffer midi;
    size_t position = 0;
    for (auto _ : etat)
    {
        if (position + tailleBloc > source[0].size())
            position = 0;
        for (int k = 0; k < 2; ++k)
            bloc.copyFrom (k, 0, source[(size_t) k].data() + position, tailleBloc);
        position += tailleBloc;
        processeur.processBlock (bloc, midi);
        benchmark::DoNotOptimize (bloc.getReadPointer (0));
        benchmark::DoNotOptimize (bloc.getReadPointer (1));
    }
    etat.counters["xTempsReel"] = benchmark::Counter ((double) etat.iterations() * tailleBloc / taux, benchmark::Counter::kIsRate);
    rapporterParEchantillon (etat, (double) etat.iterations() * tailleBloc);
}
}

BENCHMARK (traiterProcesseur)
    ->ArgNames ({ "taux", "version" })
    ->ArgsProduct ({ { 48000, 96000 }, { (int) VersionProcesseur::portable, (int) VersionProcesseur::v3, (int) VersionProcesseur::v4 } })
    ->Unit (benchmark::kMicrosecond);
