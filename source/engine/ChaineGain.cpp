#include "engine/ChaineGain.h"

#include <algorithm>

void ChaineGain::preparer (int fenetreMin, int anticipation, double tauxEchantillonnage)
{
    minimum.preparer (fenetreMin);
    moyenne.preparer (anticipation);
    suiviGain.preparer (tauxEchantillonnage);
}

bool ChaineGain::suivre (float* g, int n) noexcept
{
    bool calme = true;
    for (int i = 0; i < n; ++i)
        calme &= g[i] == 1.0f;
    if (calme && minimum.toutAUn() && moyenne.toutAUn() && suiviGain.auRepos())
    {
        // The minimum's window of ones stays one, however many ones it skips.
        moyenne.ajouterUns (n);
        std::fill_n (g, n, suiviGain.getGain());
        return true;
    }

    // One loop for the three stages, so that their chains overlap sample after sample. The
    // follower works on a copy the compiler keeps in registers: its state is floats, which any
    // gain written could alias, and a store and reload would lengthen its chain.
    SuiviGain suivi = suiviGain;
    for (int i = 0; i < n; ++i)
        g[i] = suivi.suivre (moyenne.ajouter (minimum.ajouter (g[i])));
    suiviGain = suivi;
    return false;
}
