/*
 * Sizes and empties the ring that ajouter then fills.
 */
#include "engine/MinimumGlissant.h"

void MinimumGlissant::preparer (int nouvelleFenetre)
{
    fenetre = nouvelleFenetre;
    taille = nouvelleFenetre + 2;
    tempsMin.assign ((std::size_t) taille, -1);
    valeursMin.assign ((std::size_t) taille, 1.0f);
    // Equal slots mean empty, so the fillers above are overwritten before any read.
    debut = 0;
    fin = 0;
}
