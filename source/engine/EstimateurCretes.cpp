#include "engine/EstimateurCretes.h"

#include "engine/EstimationCrete.h"
#include "engine/FiltresEnBloc.h"

#include <cstddef>

namespace
{
// Rows of phases: the even ones 0, 2, … 14, then the odd ones 1, 3, … 15.
constexpr int nbParParite = TableInterpolation::nbPhases / 2;
constexpr int lignePaire (int phase) { return phase / 2; }
constexpr int ligneImpaire (int phase) { return nbParParite + phase / 2; }
constexpr int nbLignes = TableInterpolation::nbPhases;
} // namespace

void EstimateurCretes::preparer (const TableInterpolation::Table& inverse, int tailleBlocMax, VersionProcesseur v)
{
    version = v;
    using TableInterpolation::nbPrises;
    using TableInterpolation::pas;

    // Phases 2, 4, 6 and 1, 3, 5, 7, each with its mirror; phases 8 and 0 are their own.
    replisPaires = FiltresMiroirs::replier (inverse[2].data(), 2 * pas, 3, nbPrises, inverse[8].data(), inverse[0].data());
    replisImpaires = FiltresMiroirs::replier (inverse[1].data(), 2 * pas, 4, nbPrises);

    // One more output than the block for the odd phases, which start a sample before it.
    ecart = tailleBlocMax + 1 + FiltresEnBloc::tuileMax;
    phases.assign ((std::size_t) (nbLignes * ecart), 0.0f);
    cretes.assign ((std::size_t) (2 * ecart), 0.0f);
}

const float* EstimateurCretes::estimer (int k, const float* bloc, int n) noexcept
{
    const auto ligne = [&] (int r) { return phases.data() + r * ecart; };
    const auto paire = [&] (int phase) { return ligne (lignePaire (phase)); };
    const auto impaire = [&] (int phase) { return ligne (ligneImpaire (phase)); };
    // Phase p's mirror is phase 16 − p.
    float* directesPaires[] = { paire (2), paire (4), paire (6), paire (8), paire (0) };
    float* miroirsPaires[] = { paire (14), paire (12), paire (10) };
    float* directesImpaires[] = { impaire (1), impaire (3), impaire (5), impaire (7) };
    float* miroirsImpaires[] = { impaire (15), impaire (13), impaire (11), impaire (9) };

    // The odd phases from the sample before the block on: phase 15 there lies just before phase 0.
    const float* x = bloc - (TableInterpolation::nbPrises - 1);
    FiltresMiroirs::filtrer (version, replisPaires, x, n, directesPaires, miroirsPaires);
    FiltresMiroirs::filtrer (version, replisImpaires, x - 1, n + 1, directesImpaires, miroirsImpaires);

    float* resultat = cretes.data() + k * ecart;
    estimerCretesVraies (version, paire (0), impaire (1), ecart, n, resultat);
    return resultat;
}
