#include "hote/masterisation/AnalyseFichier.h"
#include "hote/fichiers/Lecture.h"

#include "autoreglage/CompteurSonie.h"
#include "autoreglage/Simulation.h"

#include <algorithm>

namespace hote
{
namespace
{
constexpr double planchedB = -120.0; // what silence prints as
}

juce::String pourquoiSansSonie (const juce::File& fichier, juce::int64 lus, double taux)
{
    const double secondes = (double) lus / taux;
    if (secondes < dureeBlocSonie)
        return "no loudness to measure in " + fichier.getFileName() + ": it is too short, " + juce::String (secondes, 3)
               + " s where a loudness takes at least " + juce::String (dureeBlocSonie, 3) + " s";
    return "no loudness to measure in " + fichier.getFileName() + ": it is silent";
}

juce::Result analyserFichier (const juce::File& fichier, AnalyseFichier& analyse, const SurBloc& surEntree)
{
    Lecture lecture;
    if (auto r = lecture.ouvrir (fichier); r.failed())
        return r;
    analyse.taux = lecture.getTaux();
    const int nbCanaux = lecture.getNbCanaux();

    // One pass over the file: the loudness meter and the caller's measures take the samples the
    // engine reads for the true peak, which it sees once they have crossed its oversampling
    // filters (the engine's run ends on the latency's worth of silence that brings them out).
    mirelda::autoreglage::CompteurSonie compteur (analyse.taux, nbCanaux);
    const auto passage = mirelda::autoreglage::simulerFlux (
        [&] (float* const* canaux, int n) {
            const int m = lecture.lire (canaux, n);
            compteur.ajouter (canaux, m);
            if (surEntree && m > 0)
                surEntree (canaux, nbCanaux, m);
            return m;
        },
        analyse.taux, nbCanaux, Reglages {});
    if (auto r = lecture.getEchec(); r.failed())
        return r;
    analyse.longueur = lecture.getPosition();
    analyse.troncature = lecture.getTroncature();

    const auto sonie = compteur.lire();
    analyse.sonieValide = sonie.valide;
    analyse.sonie = sonie.lufs;
    analyse.creteVraie = std::max (planchedB, passage.crete);

    lecture.rembobiner();
    analyse.autoReglage = ecouterCommeLePlugin (lecture.commeSource(), analyse.taux, nbCanaux);
    // Auto reads only as much as it hears; a pass it completes is checked against the first.
    return lecture.getEchec();
}
}
