// Speed of a peer on the plug-in's loud case: x42-dpl, the x42 plug-ins' LV2 Digital Peak
// Limiter, in its true-peak mode, hosted through lilv. Same program, same 12 dB of input gain into
// a −1 dBTP ceiling, same stereo blocks of 512 samples, same copy in and same counters as
// traiterProcesseur (processeur_bench.cpp), so that main.cpp can print the ratio of the speeds.
#include "Horloge.h"
#include "engine/BlocHote.h"
#include "signaux/Signaux.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>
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
constexpr int tailleBloc = tailleBlocHote;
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

/** One instance of x42-dpl's stereo variant, every control at its default but the true-peak
    mode, the threshold and the gain, run as a host runs it. Empty `erreur`: ready. */
class InstanceX42
{
public:
    InstanceX42 (double taux, bool vraieCrete, float seuilDb, float gainDb)
    {
        const Monde& lv2 = Monde::unique();
        greffon = lv2.trouver (uriX42Dpl);
        if (greffon == nullptr)
        {
            erreur = std::string ("x42-dpl (") + uriX42Dpl + ") is not on the LV2 path: install x42-plugins";
            return;
        }
        const LV2_Feature* fonctions[] = { &carte.fonction, nullptr };
        instance.reset (lilv_plugin_instantiate (greffon, taux, fonctions));
        if (instance == nullptr)
        {
            erreur = "x42-dpl could not be instantiated";
            return;
        }
        // Activated at once, so that the deleter's deactivation always follows an activation.
        lilv_instance_activate (instance.get());
        if (! connecter (lv2))
            return;

        float* const modeVraieCrete = port (lv2, "truepeak");
        float* const seuil = port (lv2, "threshold");
        float* const gain = port (lv2, "gain");
        latence = port (lv2, "latency");
        if (modeVraieCrete == nullptr || seuil == nullptr || gain == nullptr || latence == nullptr)
        {
            erreur = "x42-dpl lacks one of its ports truepeak, threshold, gain or latency";
            return;
        }
        *modeVraieCrete = vraieCrete ? 1.0f : 0.0f;
        *seuil = seuilDb;
        *gain = gainDb;

        auto* debutEntree = reinterpret_cast<LV2_Atom_Sequence*> (sequenceEntree.data());
        debutEntree->atom = { (uint32_t) sizeof (LV2_Atom_Sequence_Body), Carte::associer (&carte, LV2_ATOM__Sequence) };
        debutEntree->body = { 0, 0 };
        morceau = Carte::associer (&carte, LV2_ATOM__Chunk);
    }

    /** One block as a host runs it: the block copied in, the output sequence's room given back. */
    void traiter (const float* gauche, const float* droite) noexcept
    {
        std::copy_n (gauche, tailleBloc, entrees[0].begin());
        std::copy_n (droite, tailleBloc, entrees[1].begin());
        *reinterpret_cast<LV2_Atom*> (sequenceSortie.data()) = { (uint32_t) (sequenceSortie.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), morceau };
        lilv_instance_run (instance.get(), tailleBloc);
    }

    /** A whole signal, block after block, from the start of its channels; what came out. */
    std::vector<std::vector<float>> traiterTout (const std::vector<std::vector<float>>& signal)
    {
        std::vector<std::vector<float>> sortie (2);
        for (size_t debut = 0; debut + tailleBloc <= signal[0].size(); debut += tailleBloc)
        {
            traiter (signal[0].data() + debut, signal[1].data() + debut);
            for (int k = 0; k < 2; ++k)
                sortie[(size_t) k].insert (sortie[(size_t) k].end(), sorties[(size_t) k].begin(), sorties[(size_t) k].end());
        }
        return sortie;
    }

    const std::vector<std::vector<float>>& getSorties() const noexcept { return sorties; }
    float getLatence() const noexcept { return *latence; }

    std::string erreur;

private:
    bool connecter (const Monde& lv2)
    {
        const uint32_t nPorts = lilv_plugin_get_num_ports (greffon);
        valeurs.assign (nPorts, 0.0f);
        std::vector<float> defauts (nPorts);
        lilv_plugin_get_port_ranges_float (greffon, nullptr, nullptr, defauts.data());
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
                erreur = "x42-dpl has a port of a kind this host does not know";
                return false;
            }
            lilv_instance_connect_port (instance.get(), i, donnees);
        }
        if (entrees.size() != 2 || sorties.size() != 2)
        {
            erreur = "x42-dpl's stereo variant has not two audio inputs and two outputs";
            return false;
        }
        return true;
    }

    float* port (const Monde& lv2, const char* symbole)
    {
        LilvNode* s = lilv_new_string (lv2.monde, symbole);
        const LilvPort* p = lilv_plugin_get_port_by_symbol (greffon, s);
        lilv_node_free (s);
        return p != nullptr ? &valeurs[lilv_port_get_index (greffon, p)] : nullptr;
    }

    const LilvPlugin* greffon = nullptr;
    Carte carte;
    std::unique_ptr<LilvInstance, Liberer> instance;
    std::vector<float> valeurs;
    // Atom ports hold 64-bit aligned sequences: an empty one in, room for the plug-in's notes out.
    std::vector<uint64_t> sequenceEntree = std::vector<uint64_t> (8), sequenceSortie = std::vector<uint64_t> (512);
    std::vector<std::vector<float>> entrees, sorties;
    const float* latence = nullptr;
    LV2_URID morceau = 0;
};

/** The largest true peak of a stereo signal in dBTP, read by libebur128's meter. */
double creteVraieDb (const std::vector<std::vector<float>>& s, double taux)
{
    ebur128_state* compteur = ebur128_init (2, (unsigned long) taux, EBUR128_MODE_TRUE_PEAK);
    std::vector<float> entrelaces;
    for (size_t i = 0; i < s[0].size(); ++i)
        entrelaces.insert (entrelaces.end(), { s[0][i], s[1][i] });
    ebur128_add_frames_float (compteur, entrelaces.data(), s[0].size());
    double crete = 0.0, canal = 0.0;
    for (unsigned k = 0; k < 2; ++k)
        if (ebur128_true_peak (compteur, k, &canal) == EBUR128_SUCCESS)
            crete = std::max (crete, canal);
    ebur128_destroy (&compteur);
    return 20.0 * std::log10 (crete);
}

/** Empty if x42-dpl holds the true peak here, not only the samples: a sine at a quarter of the
    rate, its samples 3 dB under its peaks, whose peaks (0 dBTP) lie between the samples, into a
    −1 dB threshold. In sample-peak mode nothing touches it (its samples are under the threshold);
    in true-peak mode its output's true peak must come out lower by most of the 1 dB asked. */
std::string modeVraieCreteEnForce (double taux)
{
    std::vector<std::vector<float>> sinus (2, std::vector<float> ((size_t) taux));
    const double pi = std::acos (-1.0);
    for (auto& canal : sinus)
        for (size_t i = 0; i < canal.size(); ++i)
            canal[i] = (float) std::sin (pi / 2.0 * (double) i + pi / 4.0);

    double cretes[2] {};
    for (const bool vraieCrete : { false, true })
    {
        InstanceX42 x42 (taux, vraieCrete, -1.0f, 0.0f);
        if (! x42.erreur.empty())
            return x42.erreur;
        auto sortie = x42.traiterTout (sinus);
        for (auto& canal : sortie) // after the second the gain has settled
            canal.erase (canal.begin(), canal.begin() + (long) canal.size() / 2);
        cretes[vraieCrete] = creteVraieDb (sortie, taux);
    }
    if (cretes[0] - cretes[1] >= 0.5)
        return {};
    return "x42-dpl is not in true-peak mode: on peaks between samples its output reads " + std::to_string (cretes[1])
           + " dBTP, and " + std::to_string (cretes[0]) + " dBTP in sample-peak mode";
}

void pairX42Dpl (benchmark::State& etat)
{
    const double taux = (double) etat.range (0);
    if (const auto refus = modeVraieCreteEnForce (taux); ! refus.empty())
    {
        etat.SkipWithError (refus.c_str());
        return;
    }
    InstanceX42 x42 (taux, true, -1.0f, 12.0f);
    if (! x42.erreur.empty())
    {
        etat.SkipWithError (x42.erreur.c_str());
        return;
    }

    const auto source = signaux::programmeCourt (taux, 1.0f);
    size_t position = 0;
    const auto traiter = [&] {
        if (position + tailleBloc > source[0].size())
            position = 0;
        x42.traiter (source[0].data() + position, source[1].data() + position);
        position += tailleBloc;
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
        for (const auto& s : x42.getSorties())
            for (float x : s)
                crete = std::max (crete, std::abs (x));
    }
    const double creteDb = 20.0 * std::log10 ((double) crete);
    if (! (creteDb <= -0.9) || x42.getLatence() <= 0.0f)
    {
        const std::string message = "x42-dpl does not limit here: output peak " + std::to_string (creteDb)
                                    + " dBFS, latency " + std::to_string (x42.getLatence()) + " samples";
        etat.SkipWithError (message.c_str());
        return;
    }

    for (auto _ : etat)
    {
        traiter();
        benchmark::DoNotOptimize (x42.getSorties()[0].data());
        benchmark::DoNotOptimize (x42.getSorties()[1].data());
    }
    etat.counters["xTempsReel"] = benchmark::Counter ((double) etat.iterations() * tailleBloc / taux, benchmark::Counter::kIsRate);
    rapporterParEchantillon (etat, (double) etat.iterations() * tailleBloc);
}
}

BENCHMARK (pairX42Dpl)->ArgName ("taux")->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
