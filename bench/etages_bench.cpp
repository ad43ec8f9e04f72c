// Time of each stage of the engine on its own, per stereo host sample at 48 kHz, on the loud
// program (12 dB into a full-scale program: the clipper and the exact true-peak estimate at
// work all the time), in ns and in cycles of the measured clock. What the whole engine takes
// beyond their sum (traiterProgramme) is its per-sample glue: delay lines, meters, overs.
// The multiply-adds each stage needs per stereo sample: oversampler ×8 up and down, see
// OversamplerOurs; detector 2 × 9 × 130 (16 phases of 129 taps folded in mirror pairs); output
// filter 2 × 129; the clipper and the gain computer need none.
#include "Horloge.h"
#include "engine/BlocHote.h"
#include "engine/Ecreteur.h"
#include "engine/EstimateurCretes.h"
#include "engine/FiltresEnBloc.h"
#include "engine/HistoriqueChrono.h"
#include "engine/MinimumGlissant.h"
#include "engine/MoyenneGlissante.h"
#include "engine/SuiviGain.h"
#include "engine/Surechantillonneur.h"
#include "engine/TableInterpolation.h"
#include "engine/VersionsProcesseur.h"
#include "signaux/Signaux.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double taux = 48000.0;
constexpr int tailleBloc = tailleBlocHote;
constexpr int nbEtages = 3; // ×8 at 48 kHz

/** The loud program after the engine's input gain of 12 dB. */
const std::vector<std::vector<float>>& programmeFort()
{
    static const auto signal = [] {
        auto p = signaux::programmeCourt (taux, 1.0f);
        for (auto& canal : p)
            for (auto& x : canal)
                x *= std::pow (10.0f, 12.0f / 20.0f);
        return p;
    }();
    return signal;
}

/** Runs `bloc (debut)` once per iteration on the next 512 stereo samples of the program and
    reports the time per stereo sample. */
template <typename Bloc>
void parBloc (benchmark::State& etat, Bloc&& bloc)
{
    const size_t longueur = programmeFort()[0].size();
    size_t debut = 0;
    for (auto _ : etat)
    {
        if (debut + tailleBloc > longueur)
            debut = 0;
        bloc (debut);
        debut += tailleBloc;
    }
    rapporterParEchantillon (etat, (double) etat.iterations() * tailleBloc);
}

const Cibles& ciblesParDefaut()
{
    static const Cibles cibles = Ecreteur::calculerCibles (Reglages {});
    return cibles;
}

void EtageSurechantillonnage (benchmark::State& etat)
{
    Surechantillonneur os (2, nbEtages);
    os.initProcessing (tailleBloc);
    std::vector<float> gauche (tailleBloc), droite (tailleBloc);
    float* canaux[2] = { gauche.data(), droite.data() };
    parBloc (etat, [&] (size_t debut) {
        const auto& p = programmeFort();
        std::copy_n (p[0].begin() + (long) debut, tailleBloc, gauche.begin());
        std::copy_n (p[1].begin() + (long) debut, tailleBloc, droite.begin());
        float* const* haut = os.processSamplesUp (canaux, 2, tailleBloc);
        benchmark::DoNotOptimize (haut[0]);
        os.processSamplesDown (canaux, 2, tailleBloc);
        benchmark::ClobberMemory();
    });
}

// One block of the loud program oversampled ×8: clipping it again finds the same values above
// the knee start, so every iteration does the same work.
void EtageEcreteur (benchmark::State& etat)
{
    const bool rampe = etat.range (0) != 0;
    Surechantillonneur os (2, nbEtages);
    os.initProcessing (tailleBloc);
    float* const* valeurs = os.processSamplesUp (std::array<const float*, 2> { programmeFort()[0].data() + 12000,
                                                                               programmeFort()[1].data() + 12000 }
                                                     .data(),
                                                 2, tailleBloc);
    const Cibles& c = ciblesParDefaut();
    std::vector<float> cretes (tailleBloc);
    parBloc (etat, [&] (size_t) {
        std::fill (cretes.begin(), cretes.end(), 0.0f);
        float ratio = 0.0f;
        // A ramp as when a setting moves: from 0.5 dB below to the target.
        const float seuilDebut = rampe ? c.seuil * 0.944f : c.seuil;
        for (int k = 0; k < 2; ++k)
            ratio = std::max (ratio, Ecreteur::ecreterCanal (versionRetenue(), valeurs[k], tailleBloc << nbEtages, nbEtages,
                                                             seuilDebut, c.genou, c.seuil, c.genou, cretes.data()));
        benchmark::DoNotOptimize (ratio);
        benchmark::ClobberMemory();
    });
}

void EtageDetecteur (benchmark::State& etat)
{
    using TableInterpolation::nbPrises;
    alignas (32) TableInterpolation::Table table, inverse;
    TableInterpolation::remplir (table);
    TableInterpolation::inverser (table, inverse);
    EstimateurCretes estimateur;
    estimateur.preparer (inverse, tailleBloc, versionRetenue());
    std::array<HistoriqueChrono, 2> historiques;
    for (auto& h : historiques)
        h.preparer (nbPrises, tailleBloc);
    parBloc (etat, [&] (size_t debut) {
        for (size_t k = 0; k < 2; ++k)
        {
            float* bloc = historiques[k].bloc();
            std::copy_n (programmeFort()[k].begin() + (long) debut, tailleBloc, bloc);
            benchmark::DoNotOptimize (estimateur.estimer ((int) k, bloc, tailleBloc));
            historiques[k].finirBloc (tailleBloc);
        }
        benchmark::ClobberMemory();
    });
}

// The required gains of the loud program against a −1 dBTP ceiling, through the sliding
// minimum, the moving average and the release.
void EtageLimiteur (benchmark::State& etat)
{
    const int anticipation = (int) std::lround (0.0015 * taux);
    const float cible = 0.99655f * ciblesParDefaut().gainPlafond;
    std::vector<float> requis (programmeFort()[0].size());
    for (size_t i = 0; i < requis.size(); ++i)
    {
        const float crete = std::max (std::abs (programmeFort()[0][i]), std::abs (programmeFort()[1][i]));
        requis[i] = crete > cible ? cible / crete : 1.0f;
    }

    MinimumGlissant minimum;
    MoyenneGlissante moyenne;
    SuiviGain suivi;
    minimum.preparer (anticipation + 5);
    moyenne.preparer (anticipation);
    suivi.preparer (taux);
    parBloc (etat, [&] (size_t debut) {
        for (size_t i = debut; i < debut + tailleBloc; ++i)
            benchmark::DoNotOptimize (suivi.suivre (moyenne.ajouter (minimum.ajouter (requis[i]))));
    });
}

void EtageFiltreSortie (benchmark::State& etat)
{
    using TableInterpolation::nbPrises;
    alignas (32) TableInterpolation::Table table, inverse;
    TableInterpolation::remplir (table);
    TableInterpolation::inverser (table, inverse);
    FiltresEnBloc::LigneEtalee filtre;
    filtre.preparer (inverse[4].data(), nbPrises); // the phase of the ×8 oversampler's latency
    std::array<HistoriqueChrono, 2> historiques;
    for (auto& h : historiques)
        h.preparer (nbPrises - 1, tailleBloc);
    std::vector<float> sortie (tailleBloc + FiltresEnBloc::tuileMax);
    parBloc (etat, [&] (size_t debut) {
        for (size_t k = 0; k < 2; ++k)
        {
            float* x = historiques[k].bloc();
            const std::vector<float>& source = programmeFort()[k];
            for (int i = 0; i < tailleBloc; ++i)
                x[i] = 0.5f * source[debut + (size_t) i];
            FiltresEnBloc::uneLigne (versionRetenue(), filtre, x - (nbPrises - 1), tailleBloc, sortie.data());
            for (int i = 0; i < tailleBloc; ++i)
                sortie[(size_t) i] = std::clamp (sortie[(size_t) i], -0.89f, 0.89f);
            historiques[k].finirBloc (tailleBloc);
            benchmark::DoNotOptimize (sortie.data());
            benchmark::ClobberMemory();
        }
    });
}
} // namespace

BENCHMARK (EtageSurechantillonnage);
BENCHMARK (EtageEcreteur)->ArgName ("rampe")->Arg (0)->Arg (1);
BENCHMARK (EtageDetecteur);
BENCHMARK (EtageLimiteur);
BENCHMARK (EtageFiltreSortie);

// The clock the cycle counts above are taken at, and the version of the hot loops this processor runs.
static void HorlogeMesuree (benchmark::State& etat)
{
    for (auto _ : etat)
        benchmark::DoNotOptimize (horlogeMesuree());
    etat.counters["GHz"] = horlogeMesuree() * 1e-9;
    etat.SetLabel (nomVersion (versionRetenue()));
}
BENCHMARK (HorlogeMesuree)->Iterations (1);
