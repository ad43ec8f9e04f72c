/*
 * Streams one file through a loudness count or a simulation at a given gain. ouvrir must succeed
 * first; blocsEntree and simuler share one reader, so each rewinds it before reading.
 */
#include "hote/SimulationFichier.h"
#include "hote/Cible.h"

#include <cmath>

namespace hote
{
using namespace mirelda::autoreglage;

juce::Result SimulationFichier::ouvrir (const juce::File& fichier, const Reglages& autres_)
{
    autres = autres_;
    // Results hold for one file and one set of settings; kept, they would answer for the wrong
    // ones.
    memo.clear();
    return lecture.ouvrir (fichier);
}

std::vector<double> SimulationFichier::blocsEntree()
{
    CompteurSonie compteur (lecture.getTaux(), lecture.getNbCanaux());
    juce::AudioBuffer<float> bloc (lecture.getNbCanaux(), tailleTranche);
    lecture.rembobiner();
    for (int n; (n = lireEtDire (bloc.getArrayOfWritePointers(), tailleTranche, 1.0f)) > 0;)
        compteur.ajouter (bloc.getArrayOfReadPointers(), n);
    return compteur.blocs();
}

int SimulationFichier::lireEtDire (float* const* canaux, int n, float facteur)
{
    const int m = lecture.lire (canaux, n, facteur);
    if (surAvance)
        surAvance (lecture.getAvance());
    return m;
}

Simulation SimulationFichier::simuler (double gain)
{
    // Gains are told apart to the thousandth: 3.2 and 3.2001 both give 3200 and share one result.
    const long cle = std::lround (gain * 1000.0);
    if (auto trouve = memo.find (cle); trouve != memo.end())
        return trouve->second;

    const float facteur = repartir (gain).facteurHote;
    lecture.rembobiner();
    const auto s = simulerFlux ([this, facteur] (float* const* canaux, int n) { return lireEtDire (canaux, n, facteur); },
                                lecture.getTaux(), lecture.getNbCanaux(), reglagesPour (gain, autres));
    return memo[cle] = s;
}
}
