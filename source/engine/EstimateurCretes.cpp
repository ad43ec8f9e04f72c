#include "engine/EstimateurCretes.h"

#include "engine/EstimationCrete.h"
#include "engine/FiltresEnBloc.h"

#include <cstddef>

namespace
{
constexpr int nbParParite = TableInterpolation::nbPhases / 2;
// The 16 phases, then the two mirrors that are not needed: phase 0 of the next sample and
// phase 8 again, the mirrors of phases 0 and 8.
constexpr int nbLignes = TableInterpolation::nbPhases + 2;
} // namespace

void EstimateurCretes::preparer (const TableInterpolation::Table& inverse, int tailleBlocMax)
{
    using TableInterpolation::nbPrises;
    using TableInterpolation::pas;

    // Phases 0, 2, 4, 6, 8 and 1, 3, 5, 7, each with its mirror.
    replisPaires = FiltresMiroirs::replier (inverse[0].data(), 2 * pas, 5, nbPrises);
    replisImpaires = FiltresMiroirs::replier (inverse[1].data(), 2 * pas, 4, nbPrises);

    // One more output than the block for the odd phases, which start a sample before it.
    ecart = tailleBlocMax + 1 + FiltresEnBloc::tuileMax;
    phases.assign ((std::size_t) (nbLignes * ecart), 0.0f);
    cretes.assign ((std::size_t) (2 * ecart), 0.0f);
}

const float* EstimateurCretes::estimer (int k, const float* bloc, int n) noexcept
{
    // Rows: phases 0, 2, … 14, then 1, 3, … 15, then the two unneeded mirrors.
    const auto ligne = [&] (int r) { return phases.data() + r * ecart; };
    float* directesPaires[] = { ligne (0), ligne (1), ligne (2), ligne (3), ligne (4) };
    float* miroirsPaires[] = { ligne (16), ligne (7), ligne (6), ligne (5), ligne (17) };
    float* directesImpaires[] = { ligne (8), ligne (9), ligne (10), ligne (11) };
    float* miroirsImpaires[] = { ligne (15), ligne (14), ligne (13), ligne (12) };

    // The odd phases from the sample before the block on: phase 15 there lies just before phase 0.
    const float* x = bloc - (TableInterpolation::nbPrises - 1);
    FiltresMiroirs::filtrer (replisPaires, x, n, directesPaires, miroirsPaires);
    FiltresMiroirs::filtrer (replisImpaires, x - 1, n + 1, directesImpaires, miroirsImpaires);

    float* resultat = cretes.data() + k * ecart;
    estimerCretesVraies (ligne (0), ligne (nbParParite), ecart, n, resultat);
    return resultat;
}
