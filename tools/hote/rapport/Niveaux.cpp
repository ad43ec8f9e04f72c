#include "hote/rapport/Niveaux.h"

#include <algorithm>
#include <cmath>

namespace hote
{
namespace
{
double enDbPuissance (double carreMoyen)
{
    return carreMoyen > 0.0 ? 10.0 * std::log10 (carreMoyen) : ResultatsReleves::rien;
}
}

MesureNiveaux::MesureNiveaux (double t, int n)
    : taux (t), nbCanaux (n), echantillonsBloc (std::max (1, (int) std::lround (t * secondesBloc)))
{
}

void MesureNiveaux::ajouter (const float* const* canaux, int n)
{
    for (int i = 0; i < n; ++i)
    {
        double carres = 0.0;
        for (int c = 0; c < nbCanaux; ++c)
        {
            const float x = std::isfinite (canaux[c][i]) ? canaux[c][i] : 0.0f;
            carres += (double) x * x;
            crete = std::max (crete, std::abs (x));
        }
        sommeBloc += carres;
        somme += carres;
        if (++dansBloc == echantillonsBloc)
        {
            blocs.push_back ((float) (sommeBloc / (dansBloc * nbCanaux)));
            sommeBloc = 0.0;
            dansBloc = 0;
        }
    }
    longueur += n;
}

ResultatsNiveaux MesureNiveaux::resultats() const
{
    ResultatsNiveaux r;
    r.duree = (double) longueur / taux;
    if (longueur == 0)
        return r;
    auto tous = blocs;
    if (dansBloc > 0)
        tous.push_back ((float) (sommeBloc / (dansBloc * nbCanaux)));
    r.rms = enDbPuissance (somme / ((double) longueur * nbCanaux));
    r.creteEchantillon = enDb (crete);

    // The quietest window, summed afresh for each start (ten floats), so that no running sum
    // drifts over two hours of blocks. A file shorter than a window has its whole length for one.
    const size_t fenetre = std::min (tous.size(), (size_t) blocsFenetre);
    double plusBas = HUGE_VAL;
    for (size_t debut = 0; debut + fenetre <= tous.size(); ++debut)
    {
        double s = 0.0;
        for (size_t k = debut; k < debut + fenetre; ++k)
            s += tous[k];
        plusBas = std::min (plusBas, s / (double) fenetre);
    }
    r.fondBruit = enDbPuissance (plusBas);

    // Within the margin of the floor is the room; a floor of digital silence takes nothing but
    // digital silence for the room.
    const double seuil = r.fondBruit + margeTon;
    const auto dansLaPiece = [&] (float carreMoyen) { return enDbPuissance (carreMoyen) <= seuil; };
    const auto premier = std::find_if_not (tous.begin(), tous.end(), dansLaPiece);
    const auto dernier = std::find_if_not (tous.rbegin(), tous.rend(), dansLaPiece);
    const auto secondes = [&] (std::ptrdiff_t nbBlocs) { return std::min (r.duree, (double) nbBlocs * echantillonsBloc / taux); };
    // Nothing stands out of the floor: the file is all voice (its quietest half second is voice)
    // or all room, and neither has room tone around a voice.
    if (premier == tous.end())
        r.tonTete = r.tonQueue = 0.0;
    else
    {
        r.tonTete = secondes (premier - tous.begin());
        // The last block may be partial: the tail is what the file holds after the voice's last block.
        const auto apres = dernier - tous.rbegin();
        r.tonQueue = apres == 0 ? 0.0 : r.duree - (double) (tous.size() - (size_t) apres) * echantillonsBloc / taux;
    }
    return r;
}
}
