#include "engine/VersionsProcesseur.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <iomanip>
#include <iostream>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{
/** The display the flags ask for, which also keeps every benchmark's xTempsReel so that the run
    can end with the plug-in's speed against its peer's, both measured in that run. */
class Rapporteur : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext (const Context& contexte) override { return affichage->ReportContext (contexte); }

    void ReportRuns (const std::vector<Run>& essais) override
    {
        for (const auto& e : essais)
        {
            const auto compteur = e.counters.find ("xTempsReel");
            if (e.error_occurred || compteur == e.counters.end())
                continue;
            auto& v = vitesses[e.run_name.function_name + "/" + e.run_name.args];
            // With repetitions, their mean (the display may show only the aggregates).
            if (e.run_type == Run::RT_Aggregate && e.aggregate_name == "mean")
                v.moyenne = compteur->second.value;
            else if (e.run_type == Run::RT_Iteration)
            {
                v.somme += compteur->second.value;
                ++v.nombre;
            }
        }
        affichage->ReportRuns (essais);
    }

    void Finalize() override { affichage->Finalize(); }

    /** One line per rate and version at which both the plug-in's loud case and x42-dpl ran. Only
        under the console display: a JSON or CSV one must stay readable by its tools. */
    void ecrireRapports (std::ostream& sortie) const
    {
        if (dynamic_cast<const benchmark::ConsoleReporter*> (affichage.get()) == nullptr)
            return;
        for (const int taux : { 48000, 96000 })
            for (const auto version : { VersionProcesseur::portable, VersionProcesseur::v3, VersionProcesseur::v4 })
            {
                const std::string t = "/taux:" + std::to_string (taux);
                const double orvane = vitesse ("traiterProcesseur" + t + "/version:" + std::to_string ((int) version));
                const double pair = vitesse ("pairX42Dpl" + t);
                if (orvane <= 0.0 || pair <= 0.0)
                    continue;
                std::ostringstream ligne;
                ligne.imbue (std::locale::classic());
                ligne << "Orvane " << nomVersion (version) << " / x42-dpl (" << taux / 1000 << " kHz stereo, loud): " << std::fixed
                      << std::setprecision (2) << orvane / pair << '\n';
                sortie << ligne.str();
            }
    }

private:
    struct Vitesse
    {
        double moyenne = -1.0, somme = 0.0;
        int nombre = 0;
    };

    double vitesse (const std::string& nom) const
    {
        const auto it = vitesses.find (nom);
        if (it == vitesses.end())
            return 0.0;
        const auto& v = it->second;
        return v.moyenne >= 0.0 ? v.moyenne : v.nombre > 0 ? v.somme / v.nombre
                                                           : 0.0;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> affichage { benchmark::CreateDefaultDisplayReporter() };
    std::map<std::string, Vitesse> vitesses;
};
}

int main (int argc, char** argv)
{
    // The editor's benchmarks need what a host's message thread has: JUCE's message manager and fonts.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks (&rapporteur);
    rapporteur.ecrireRapports (std::cout);
    benchmark::Shutdown();
    return 0;
}
