// Speed of a peer on the engine benchmark's loud case: x42-dpl, the x42 plug-ins' LV2 Digital
// Peak Limiter, in its true-peak mode, hosted through lilv. Same program, same 12 dB of input
// gain into a −1 dBTP ceiling, same stereo blocks of 512 samples and same counters as
// traiterProgramme/taux:…/fort:1, so that main.cpp can print the ratio of the two speeds.
#include "Horloge.h"
#include "Programme.h"

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int tailleBloc = 512;
constexpr const char* uriX42Dpl = "http://gareus.org/oss/lv2/dpl#stereo";

/** The installed LV2 world, loaded once for the whole run: parsing every bundle on the LV2 path
    costs far more than one benchmark's setup should. */
struct Monde
{
    LilvWorld* monde = lilv_world_new();
    LilvNode* audio = lilv_new_uri (monde, LV2_CORE__AudioPort);
    LilvNode* controle = lilv_new_uri (monde, LV2_CORE__ControlPort);
    LilvNode* atome = lilv_new_uri (monde, LV2_ATOM__AtomPort);
    LilvNode* entree = lilv_new_uri (monde, LV2_CORE__InputPort);
    LilvNode* facultatif = lilv_new_uri (monde, LV2_CORE__connectionOptional);

    Monde() { lilv_world_load_all (monde); }
    ~Monde()
    {
        for (auto* n : { audio, controle, atome, entree, facultatif })
            lilv_node_free (n);
        lilv_world_free (monde);
    }
    Monde (const Monde&) = delete;
    Monde& operator= (const Monde&) = delete;

    static Monde& unique()
    {
        static Monde m;
        return m;
    }

    const LilvPlugin* trouver (const char* uri) const
    {
        LilvNode* n = lilv_new_uri (monde, uri);
        const LilvPlugin* p = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (monde), n);
        lilv_node_free (n);
        return p;
    }
};

/** URI to URID map, the one host feature the plug-in requires. A plain list, not real-time safe:
    x42-dpl maps all its URIs when instantiated, none while running. */
struct Carte
{
    std::vector<std::string> uris;
    LV2_URID_Map carte { this, &Carte::associer };
    LV2_Feature fonction { LV2_URID__map, &carte };

    static LV2_URID associer (LV2_URID_Map_Handle h, const char* uri)
    {
        auto& u = static_cast<Carte*> (h)->uris;
        const auto it = std::find (u.begin(), u.end(), uri);
        if (it != u.end())
            return (LV2_URID) (it - u.begin()) + 1;
        u.emplace_back (uri);
        return (LV2_URID) u.size();
    }
};

struct Liberer
{
    void operator() (LilvInstance* i) const
    {
        lilv_instance_deactivate (i);
        lilv_instance_free (i);
    }
};

void pairX42Dpl (benchmark::State& etat)
{
    const double taux = (double) etat.range (0);
    const Monde& lv2 = Monde::unique();
    const LilvPlugin* greffon = lv2.trouver (uriX42Dpl);
    if (greffon == nullptr)
    {
        const std::string message = std::string ("x42-dpl (") + uriX42Dpl + ") is not on the LV2 path: install x42-plugins";
        etat.SkipWithError (message.c_str());
        return;
    }

    Carte carte;
    const LV2_Feature* fonctions[] = { &carte.fonction, nullptr };
    std::unique_ptr<LilvInstance, Liberer> instance (lilv_plugin_instantiate (greffon, taux, fonctions));
    if (instance == nullptr)
    {
        etat.SkipWithError ("x42-dpl could not be instantiated");
        return;
    }
    // Activated at once, so that the deleter's deactivation always follows an activation.
    lilv_instance_activate (instance.get());

    // Every control input at its default, then the setting under test.
    const uint32_t nPorts = lilv_plugin_get_num_ports (greffon);
    std::vector<float> valeurs (nPorts), defauts (nPorts);
    lilv_plugin_get_port_ranges_float (greffon, nullptr, nullptr, defauts.data());
    const auto port = [&] (const char* symbole) -> float* {
        LilvNode* s = lilv_new_string (lv2.monde, symbole);
        const LilvPort* p = lilv_plugin_get_port_by_symbol (greffon, s);
        lilv_node_free (s);
        return p != nullptr ? &valeurs[lilv_port_get_index (greffon, p)] : nullptr;
    };

    // Atom ports hold 64-bit aligned sequences: an empty one in, room for the plug-in's notes out.
    std::vector<uint64_t> sequenceEntree (8), sequenceSortie (512);
    std::vector<std::vector<float>> entrees, sorties;
    for (uint32_t i = 0; i < nPorts; ++i)
    {
        const LilvPort* p = lilv_plugin_get_port_by_index (greffon, i);
        const bool enEntree = lilv_port_is_a (greffon, p, lv2.entree);
        void* donnees = nullptr;
        if (lilv_port_is_a (greffon, p, lv2.controle))
        {
            valeurs[i] = std::isnan (defauts[i]) ? 0.0f : defauts[i];
            donnees = &valeurs[i];
        }
        else if (lilv_port_is_a (greffon, p, lv2.audio))
        {
            auto& liste = enEntree ? entrees : sorties;
            liste.emplace_back (tailleBloc);
            donnees = liste.back().data();
        }
        else if (lilv_port_is_a (greffon, p, lv2.atome))
            donnees = enEntree ? sequenceEntree.data() : sequenceSortie.data();
        else if (! lilv_port_has_property (greffon, p, lv2.facultatif))
        {
            etat.SkipWithError ("x42-dpl has a port of a kind this host does not know");
            return;
        }
        lilv_instance_connect_port (instance.get(), i, donnees);
    }
    if (entrees.size() != 2 || sorties.size() != 2)
    {
        etat.SkipWithError ("x42-dpl's stereo variant has not two audio inputs and two outputs");
        return;
    }

    float* const vraieCrete = port ("truepeak");
    float* const seuil = port ("threshold");
    float* const gain = port ("gain");
    const float* const latence = port ("latency");
    if (vraieCrete == nullptr || seuil == nullptr || gain == nullptr || latence == nullptr)
    {
        etat.SkipWithError ("x42-dpl lacks one of its ports truepeak, threshold, gain or latency");
        return;
    }
    *vraieCrete = 1.0f;
    *seuil = -1.0f;
    *gain = 12.0f;

    auto* debutEntree = reinterpret_cast<LV2_Atom_Sequence*> (sequenceEntree.data());
    debutEntree->atom = { (uint32_t) sizeof (LV2_Atom_Sequence_Body), Carte::associer (&carte, LV2_ATOM__Sequence) };
    debutEntree->body = { 0, 0 };
    const LV2_URID bloc = Carte::associer (&carte, LV2_ATOM__Chunk);
    auto* debutSortie = reinterpret_cast<LV2_Atom*> (sequenceSortie.data());

    const auto source = programme (taux, 1.0f);
    size_t position = 0;
    // One block as a host runs it: the block copied in, the output sequence's room given back.
    const auto traiter = [&] {
        if (position + tailleBloc > source[0].size())
            position = 0;
        std::copy_n (source[0].begin() + (long) position, tailleBloc, entrees[0].begin());
        std::copy_n (source[1].begin() + (long) position, tailleBloc, entrees[1].begin());
        position += tailleBloc;
        *debutSortie = { (uint32_t) (sequenceSortie.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), bloc };
        lilv_instance_run (instance.get(), tailleBloc);
    };

    // Untimed: one second for the plug-in's gain and mode changes to settle, then one second that
    // must come out limited, or the speeds compared would not be of the same work.
    const int blocsParSeconde = (int) (taux / tailleBloc);
    for (int b = 0; b < blocsParSeconde; ++b)
        traiter();
    float crete = 0.0f;
    for (int b = 0; b < blocsParSeconde; ++b)
    {
        traiter();
        for (const auto& s : sorties)
            for (float x : s)
                crete = std::max (crete, std::abs (x));
    }
    const double creteDb = 20.0 * std::log10 ((double) crete);
    if (! (creteDb <= -0.9) || *latence <= 0.0f)
    {
        const std::string message = "x42-dpl does not limit here: output peak " + std::to_string (creteDb)
                                    + " dBFS, latency " + std::to_string (*latence) + " samples";
        etat.SkipWithError (message.c_str());
        return;
    }

    for (auto _ : etat)
    {
        traiter();
        benchmark::DoNotOptimize (sorties[0].data());
        benchmark::DoNotOptimize (sorties[1].data());
    }
    etat.counters["xTempsReel"] = benchmark::Counter ((double) etat.iterations() * tailleBloc / taux, benchmark::Counter::kIsRate);
    rapporterParEchantillon (etat, (double) etat.iterations() * tailleBloc);
}
}

// Named like the engine's loud case (fort:1) so the two line up in a run and in main.cpp's ratio.
BENCHMARK (pairX42Dpl)
    ->ArgNames ({ "taux", "fort" })
    ->Args ({ 48000, 1 })
    ->Args ({ 96000, 1 })
    ->Unit (benchmark::kMicrosecond);
