/*
 * Shows a batch's progress and outcome on the standard streams, then hands back its exit code.
 * afficherLot gives a Tableau to masteriserLot, which reports to it as the batch goes; each update
 * replaces one file's text and passes through a single drawing method. That method redraws the
 * whole table on a terminal, and otherwise prints a file's line once, when it ends. planifie has
 * to come first, since it sizes the rows that the later calls index.
 */
#include "hote/commandes/AffichageLot.h"
#include "hote/commandes/LigneCommande.h"
#include "hote/fichiers/Octets.h"
#include "hote/lot/PlanLot.h"

#include "commun/Messages.h"

#include <iostream>
#include <unistd.h>

namespace hote
{
namespace
{
// Words a file's end from its status and its child's lines. With "gain 2.0 dB" then "conforms to
// X" it gives "done: gain 2.0 dB; conforms to X"; the size test keeps a lone line from being shown
// twice.
juce::String ligneDeFin (const PlanFichier& p, const juce::StringArray& lignesEnfant)
{
    switch (p.statut)
    {
        // Its first line (the gain and loudness), and its verdict, the last one, where it has one.
        case Statut::fait:
            return "done" + (lignesEnfant.isEmpty() ? juce::String() : ": " + lignesEnfant[0])
                   + (lignesEnfant.size() > 1 && lignesEnfant[lignesEnfant.size() - 1].startsWith ("conforms") ? "; " + lignesEnfant[lignesEnfant.size() - 1]
                                                                                                               : juce::String());
        case Statut::nonConforme: return "DOES NOT CONFORM: " + p.raison;
        case Statut::echoue: return "FAILED: " + p.raison;
        case Statut::nonLance: return "not run" + (p.raison.isEmpty() ? juce::String() : ": " + p.raison);
        case Statut::garde: return "kept: an earlier run of the same settings wrote it";
    }
    return {};
}

/** The progress of every file, one line each: redrawn in place on a terminal, else a line when a
    file ends. */
class Tableau : public SuiviLot
{
public:
    void planifie (const std::vector<PlanFichier>& plans) override
    {
        lignes.assign (plans.size(), {});
        noms.clear();
        for (const auto& p : plans)
            noms.push_back (lisible (p.nom));
        // Standard error is the stream tested because the table is drawn there; when it is
        // redirected, finished lines go to standard output instead.
        terminal = outils::parle() && isatty (STDERR_FILENO) != 0;
    }

    void avance (size_t i, double f, const juce::String& etape) override
    {
        dessiner (i, etape + " " + juce::String ((int) (f * 100.0)) + "%", false);
    }

    void fini (size_t i, const PlanFichier& p, const juce::StringArray& lignesEnfant) override
    {
        dessiner (i, ligneDeFin (p, lignesEnfant), true, p.statut == Statut::echoue);
    }

    void mesureAlbum (int fichiers) override
    {
        if (outils::parle())
            std::cerr << "measuring the album's " << fichiers << " files" << std::endl;
    }

    void album (const juce::String& ligne) override
    {
        if (outils::parle())
            std::cout << "album: " << ligne << std::endl;
    }

    void erreur (const juce::String& message) override { outils::ecrireErreur (message); }

private:
    void dessiner (size_t i, const juce::String& texte, bool fin, bool echec = false)
    {
        lignes[i] = lisible (texte);
        if (terminal)
        {
            // Climbs back to the first row drawn last time; on the first drawing dessinees is 0
            // and there is nothing to climb.
            if (dessinees > 0)
                std::cerr << "\x1b[" << dessinees << "F";
            // Each row is erased before it is written, or the tail of a longer earlier text would
            // stay behind.
            for (size_t k = 0; k < lignes.size(); ++k)
                std::cerr << "\x1b[2K" << noms[k] << "  " << lignes[k] << '\n';
            std::cerr << std::flush;
            dessinees = (int) lignes.size();
        }
        else if (fin && outils::parle())
            std::cout << noms[i] << "  " << lignes[i] << std::endl;
        else if (fin && echec)
            outils::ecrireErreur (noms[i] + "  " + lignes[i]); // under -q, the files that failed alone
    }

    std::vector<juce::String> lignes, noms;
    bool terminal = false;
    int dessinees = 0;
};
}

int afficherLot (const DemandeLot& demande)
{
    Tableau tableau;
    const auto issue = masteriserLot (demande, tableau);
    if (issue.erreur.isNotEmpty())
        outils::ecrireErreur (issue.erreur);
    else if (issue.bilan && outils::parle())
        std::cout << issue.bilan->ligne << std::endl;
    return issue.code;
}
}
