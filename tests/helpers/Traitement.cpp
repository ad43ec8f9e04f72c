/*
 * Feeds a signal to the engine in successive blocks, through pointers into the signal itself, so
 * the output replaces the input.
 */
#include "helpers/Traitement.h"

#include <algorithm>

void traiterBloc (Moteur& moteur, Signal& signal, size_t debut, int n, const Reglages& reglages)
{
    const int nbCanaux = std::min ((int) signal.size(), moteur.getNbCanaux());
    // A mono signal, or a mono engine, leaves the second pointer null.
    float* canaux[2] = { signal[0].data() + debut, nbCanaux > 1 ? signal[1].data() + debut : nullptr };
    moteur.traiter (canaux, nbCanaux, n, reglages);
}

void traiterSignal (Moteur& moteur, Signal& signal, const Reglages& reglages, int bloc)
{
    const size_t longueur = signal.front().size();
    // The last block takes what remains: 1000 samples in blocks of 512 give 512, then 488. `bloc`
    // must be positive for the loop to advance.
    for (size_t debut = 0; debut < longueur; debut += (size_t) bloc)
        traiterBloc (moteur, signal, debut, (int) std::min ((size_t) bloc, longueur - debut), reglages);
}

Reglages reglagesDe (float entree, float plafond, float caractere, float douceur)
{
    Reglages r;
    r.entree = entree;
    r.plafond = plafond;
    r.caractere = caractere;
    r.douceur = douceur;
    return r;
}
