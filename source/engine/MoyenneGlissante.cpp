/*
 * Refills the window with ones and sets the running sum to match.
 */
#include "engine/MoyenneGlissante.h"

void MoyenneGlissante::preparer (int nouvelleLongueur)
{
    longueur = nouvelleLongueur;
    moyenne.assign ((size_t) longueur, 1.0f);
    sommeMoyenne = longueur;
    posMoyenne = 0;
}
