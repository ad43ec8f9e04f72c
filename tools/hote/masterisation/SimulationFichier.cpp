#include "hote/masterisation/SimulationFichier.h"
#include "hote/masterisation/Cible.h"

#include "autoreglage/CompteurSonie.h"

namespace hote
{
using namespace mirelda::autoreglage;

juce::Result SimulationFichier::ouvrir (const juce::File& fichier, const Reglages& autres_)
{
    autres = autres_;
    memo.vider();
    lecture = &propre;
    return propre.ouvrir (fichier);
}

void SimulationFichier::ouvrir (Lecture& partagee, const Reglages& autres_)
{
    autres = autres_;
    memo.vider();
    lecture = &partagee;
}

std::vector<double> SimulationFichier::blocsEntree()
{
    CompteurSonie compteur (lecture->getTaux(), lecture->getNbCanaux());
    juce::AudioBuffer<float> bloc (lecture->getNbCanaux(), tailleTranche);
    lecture->rembobiner();
    for (int n; (n = lireEtDire (bloc.getArrayOfWritePointers(), tailleTranche, 1.0f)) > 0;)
        compteur.ajouter (bloc.getArrayOfReadPointers(), n);
    return compteur.blocs();
}

int SimulationFichier::lireEtDire (float* const* canaux, int n, float facteur)
{
    const int m = lecture->lire (canaux, n, facteur);
    if (surAvance)
        surAvance (lecture->getAvance());
    return m;
}

Simulation SimulationFichier::simuler (double gain)
{
    return memo.obtenir (gain, [this] (double g) {
        const auto partage = repartir (g);
        auto reglages = autres;
        reglages.entree = partage.entree;
        lecture->rembobiner();
        return simulerFlux ([this, facteur = partage.facteurHote] (float* const* canaux, int n) { return lireEtDire (canaux, n, facteur); },
                            lecture->getTaux(), lecture->getNbCanaux(), reglages);
    });
}
}
