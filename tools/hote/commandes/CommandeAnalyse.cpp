#include "hote/commandes/Commandes.h"
#include "hote/fichiers/Lecture.h"
#include "hote/fichiers/Octets.h"
#include "hote/masterisation/AnalyseFichier.h"
#include "hote/rapport/ImageRapport.h"
#include "hote/rapport/Releves.h"

#include "commun/Messages.h"

#include <iostream>
#include <optional>

namespace hote
{
int commandeAnalyse (const ArgumentsLus& a)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto entree = cwd.getChildFile (a.positionnels[0]);
    juce::File image;
    if (a.contient ("image"))
        if (const auto refus = refusExtension (image = cwd.getChildFile (a.valeur ("image")), "--image", "a PNG", ".png"); refus.isNotEmpty())
            return refuser (refus);

    // The picture's measures, sized for the file.
    std::optional<Releves> mesures;
    if (image != juce::File())
    {
        Lecture fichier;
        if (auto r = fichier.ouvrir (entree); r.failed())
            return echouer (r.getErrorMessage());
        // Its time axis: what the file holds, which a header may overstate.
        const auto longueur = fichier.compter();
        if (auto r = fichier.getEchec(); r.failed())
            return echouer (r.getErrorMessage());
        mesures.emplace (fichier.getTaux(), fichier.getNbCanaux(), longueur, colonnesImage());
    }

    AnalyseFichier analyse;
    const auto surEntree = [&] (const float* const* canaux, int, int n) { mesures->ajouter (canaux, n); };
    if (auto r = analyserFichier (entree, analyse, mesures ? SurBloc (surEntree) : SurBloc()); r.failed())
        return echouer (r.getErrorMessage());
    if (mesures)
    {
        DonneesImage donnees;
        donnees.nom = entree.getFileName();
        donnees.entree = &*mesures;
        donnees.chiffresEntree = mesures->resultats();
        donnees.chiffresEntree.integree = analyse.sonieValide ? analyse.sonie : ResultatsReleves::rien;
        if (auto r = dessinerRapport (donnees, image); r.failed())
            return echouer (r.getErrorMessage());
    }

    const double secondes = (double) analyse.longueur / analyse.taux;
    const auto sansSonie = secondes < dureeBlocSonie ? "not measurable (too short: " + juce::String (secondes, 3) + " s, it takes "
                                                           + juce::String (dureeBlocSonie, 3) + " s)"
                                                     : juce::String ("not measurable (silence)");
    outils::ecrireDetail (entree.getFullPathName() + ": " + juce::String (analyse.taux) + " Hz, " + juce::String (analyse.longueur) + " samples"
                          + " (" + juce::String (secondes, 3) + " s)");
    if (analyse.troncature)
        std::cout << lisible (entree.getFileName()) << " is " << decrire (*analyse.troncature, analyse.taux) << ": measured as far as it goes\n";
    std::cout << "Integrated loudness  "
              << (analyse.sonieValide ? juce::String (analyse.sonie, 1) + " LUFS" : sansSonie) << '\n'
              << "True peak            " << juce::String (analyse.creteVraie, 1) << " dBTP\n"
              << "Auto hears           " << juce::String (analyse.autoReglage.secondesEntendues, 1) << " s of non-silent audio\n"
              << "Auto                 " << analyse.autoReglage.message << '\n';
    if (analyse.autoReglage.applique)
    {
        std::cout << "Settings            ";
        for (const auto& [id, valeur] : analyse.autoReglage.reglages)
            std::cout << ' ' << id << '=' << juce::String (valeur);
        std::cout << '\n';
    }
    std::cout << std::flush;
    return analyse.troncature ? codeNonConforme : codeReussi;
}
}
