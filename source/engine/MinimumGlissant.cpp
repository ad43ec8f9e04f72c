/*
 * Sets up the sliding minimum and, at each chunk's end, prepares the suffix minima that ajouter
 * reads during the next.
 */
#include "engine/MinimumGlissant.h"

void MinimumGlissant::preparer (int nouvelleFenetre)
{
    fenetre = nouvelleFenetre;
    recents.assign ((std::size_t) fenetre, 1.0f);
    suffixes.assign ((std::size_t) fenetre, 1.0f);
    prefixe = dernier = 1.0f;
    position = 0;
}

void MinimumGlissant::finirTroncon() noexcept
{
    float m = recents[(std::size_t) fenetre - 1];
    suffixes[(std::size_t) fenetre - 1] = m;
    // Backwards, gains 0.9, 0.5, 0.8 give suffixes 0.5, 0.5, 0.8.
    for (int i = fenetre - 2; i >= 0; --i)
        suffixes[(std::size_t) i] = m = std::min (recents[(std::size_t) i], m);
    prefixe = 1.0f;
    position = 0;
}
