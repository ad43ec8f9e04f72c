/*
 * Runs a file through the engine's simulation at a given total gain, and measures the file's own
 * loudness blocks. One of the two `ouvrir` comes first: it chooses the reading, the object's own
 * or the caller's, and stores the settings. Each pass rewinds that reading and pulls it through
 * `lireEtDire`, which also reports progress. Mono counted as two speakers is corrected after the
 * pass, on the blocks.
 */
#include "hote/masterisation/SimulationFichier.h"
#include "hote/masterisation/Cible.h"
#include "hote/rapport/Releves.h"

#include "autoreglage/CompteurSonie.h"

namespace hote
{
using namespace mirelda::autoreglage;

juce::Result SimulationFichier::ouvrir (const juce::File& fichier, const Reglages& autres_, std::optional<int> taux, bool doubleMono_)
{
    autres = autres_;
    doubleMono = doubleMono_;
    // Remembered outcomes belong to the file and settings of the previous opening.
    memo.vider();
    lecture = &propre;
    return propre.ouvrir (fichier, taux);
}

void SimulationFichier::ouvrir (Lecture& partagee, const Reglages& autres_, bool doubleMono_)
{
    autres = autres_;
    doubleMono = doubleMono_;
    memo.vider();
    lecture = &partagee;
}

bool SimulationFichier::deuxFois() const
{
    return compteDouble (lecture->getNbCanaux(), doubleMono);
}

std::vector<double> SimulationFichier::blocsEntree()
{
    CompteurSonie compteur (lecture->getTaux(), lecture->getNbCanaux());
    juce::AudioBuffer<float> bloc (lecture->getNbCanaux(), tailleTranche);
    lecture->rembobiner();
    for (int n; (n = lireEtDire (bloc.getArrayOfWritePointers(), tailleTranche, 1.0f)) > 0;)
        compteur.ajouter (bloc.getArrayOfReadPointers(), n);
    return deuxFois() ? compterDeuxFois (compteur.blocs()) : compteur.blocs();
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
        // The total gain is split: one part goes into the engine's input setting, the other,
        // `facteurHote`, scales the samples as they are read.
        reglages.entree = partage.entree;
        lecture->rembobiner();
        auto s = simulerFlux ([this, facteur = partage.facteurHote] (float* const* canaux, int n) { return lireEtDire (canaux, n, facteur); },
                              lecture->getTaux(), lecture->getNbCanaux(), reglages);
        // The engine's meter counts a mono output once; the target counts it as it will be heard.
        if (deuxFois())
        {
            s.blocsSortie = compterDeuxFois (std::move (s.blocsSortie));
            // The loudness must be integrated anew from the corrected blocks.
            const auto sonie = integrer (s.blocsSortie);
            s.sonie = sonie.valide ? sonie.lufs : -std::numeric_limits<double>::infinity();
        }
        return s;
    });
}
}
