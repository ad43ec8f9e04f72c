/*
 * Predicts a render's gain, output levels and verdict by reading the input without writing audio.
 * An RMS profile takes one measuring pass and plain arithmetic; the others measure the input's
 * loudness, then let the gain search run the engine's simulation as often as it needs. Both
 * branches fill the prediction and the figures to judge, which meet in one verdict at the end.
 */
#include "hote/masterisation/Prevision.h"
#include "hote/masterisation/AnalyseFichier.h"
#include "hote/masterisation/Cible.h"
#include "hote/masterisation/Jugement.h"
#include "hote/masterisation/Masterisation.h"
#include "hote/masterisation/SimulationFichier.h"

#include <algorithm>

namespace hote
{
juce::Result prevoir (const juce::File& entree, const Profil& profil, Prevision& p)
{
    using namespace mirelda::autoreglage;
    const auto taux = profil.livrable.taux > 0 ? std::optional<int> (profil.livrable.taux) : std::nullopt;
    // Built only for the verdict, which judges the figures against what a render to this profile
    // would have asked.
    Requete demande;
    demande.profil = profil.nom;
    demande.plafond = profil.plafond;
    FichierJuge juge;

    if (profil.mesure == MesureCible::rms)
    {
        Lecture lecture;
        if (auto r = lecture.ouvrir (entree, taux); r.failed())
            return r;
        ResultatsNiveaux niveaux;
        if (auto r = mesurerNiveaux (lecture, niveaux); r.failed())
            return r;
        const auto gain = gainVersNiveau (profil, niveaux);
        if (! gain)
            return juce::Result::fail (entree.getFileName() + ": no level to bring to " + juce::String (profil.cible, 1) + " dB RMS: it is silent");
        p.gain = *gain;
        p.taux = lecture.getTaux();
        p.niveaux = niveaux;
        p.niveaux.rms += *gain;
        p.niveaux.fondBruit += *gain;
        // A peak at -6 dB with a gain of +8 would reach +2; under a ceiling of -3 it is reported
        // as -3.
        p.niveaux.creteEchantillon = std::min (niveaux.creteEchantillon + *gain, profil.plafond);
        p.ligne = "gain " + juce::String (*gain > 0.0 ? "+" : "") + juce::String (*gain, 1) + " dB: " + juce::String (niveaux.rms, 1) + " dB RMS to "
                  + juce::String (profil.cible, 1) + " dB RMS";
        juge.niveaux = p.niveaux;
    }
    else
    {
        const double plafond = profil.creteMax (profil.cible);
        demande.plafond = plafond;
        demande.visee = Visee { profil.cible, plafond, true };
        Lecture lecture;
        if (auto r = lecture.ouvrir (entree, taux); r.failed())
            return r;
        p.taux = lecture.getTaux();
        SimulationFichier simulation;
        simulation.ouvrir (lecture, reglagesDesSimulations ({}, plafond));
        const auto sonie = integrer (simulation.blocsEntree());
        // Comes before the validity test, so that a read error is not reported as a file without
        // loudness.
        if (auto r = simulation.getEchec(); r.failed())
            return r;
        if (! sonie.valide)
            return juce::Result::fail (pourquoiSansSonie (entree, simulation.getLongueurLue(), p.taux));
        const auto decision = decider (
            sonie.lufs, [&] (double g) { return simulation.simuler (g); }, *demande.visee);
        // The search's callback hands back figures, not a result, so a read that failed during a
        // simulation shows only here.
        if (auto r = simulation.getEchec(); r.failed())
            return r;
        p.gain = decision.gain;
        p.sonie = decision.sortie.sonie;
        // The engine holds its ceiling: what the gained input has over it comes down to it.
        p.creteVraie = std::min (decision.sortie.crete, plafond);
        p.ligne = bilanCible (decision, *demande.visee);
        juge.sonie = p.sonie;
        juge.creteVraie = p.creteVraie;
    }
    // Only the figures of the branch taken have been set in `juge`; the rate is common to both.
    juge.taux = p.taux;
    p.verdict = juger (demande, juge);
    return juce::Result::ok();
}
}
