#include "hote/lot/MasterisationLot.h"
#include "commun/Sortie.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/Octets.h"
#include "hote/lot/Journal.h"
#include "hote/lot/Lot.h"
#include "hote/lot/PlanLot.h"
#include "hote/lot/Verrou.h"
#include "hote/masterisation/Album.h"
#include "hote/masterisation/Cible.h"
#include "hote/masterisation/Etiquetage.h"
#include "hote/masterisation/Masterisation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hote
{
namespace
{
/** Moves a child's alias output to its real name; --force and a journal-known file aside, never
    over a file there. */
juce::Result renommer (const juce::File& alias, const juce::File& reel, bool remplacer)
{
    if (alias == reel)
        return juce::Result::ok();
    const auto de = octets (alias.getFullPathName()), vers = octets (reel.getFullPathName());
    if (::renameat2 (AT_FDCWD, de.c_str(), AT_FDCWD, vers.c_str(), remplacer ? 0u : (unsigned) RENAME_NOREPLACE) != 0)
        return juce::Result::fail ("cannot move the result to " + lisible (reel.getFullPathName()) + ": " + juce::String (std::strerror (errno)));
    return juce::Result::ok();
}

/** Puts the real names in the report of a child that was given aliases: the report's text, where
    an alias stands as a JSON string, gets the real name as one (its bytes that are not UTF-8 as
    \xNN, JSON holding text only). */
juce::Result nommerDansLeRapport (const PlanFichier& p)
{
    auto texte = p.rapportEnfant.loadFileAsString();
    for (const auto& [alias, reel] : { std::pair { p.entreeEnfant, p.entree }, { p.sortieEnfant, p.sortie } })
        texte = texte.replace (juce::JSON::toString (alias.getFullPathName()), juce::JSON::toString (sansOctetsEchappes (reel.getFullPathName())));
    return ecrireTexte (p.rapportEnfant, texte);
}

/** Why a child's file does not conform, from its lines: its verdict's failing checks (its last
    line, "does not conform: ..."), or its first line where it gave no verdict. */
juce::String raisonNonConforme (const juce::StringArray& lignes)
{
    for (int i = lignes.size(); --i >= 0;)
        if (lignes[i].startsWith ("does not conform"))
            return lignes[i].fromFirstOccurrenceOf (": ", false, false);
    return lignes.isEmpty() ? juce::String ("not what was asked") : lignes[0];
}

/** The folders the batch made for this run, removed again (once their locks are gone) when it
    refuses to run. */
struct DossiersFaits
{
    std::vector<juce::File> faits;
    void annuler()
    {
        for (auto f = faits.rbegin(); f != faits.rend(); ++f)
            ::rmdir (octets (f->getFullPathName()).c_str()); // only when empty
    }
};
}

IssueLot masteriserLot (const DemandeLot& d, SuiviLot& suivi)
{
    const auto refus = [] (const juce::String& message) { return IssueLot { outils::codeRefus, message, std::nullopt }; };
    const auto echec = [] (const juce::String& message) { return IssueLot { outils::codeEchec, message, std::nullopt }; };
    if (auto r = refusDossiers (d); r.isNotEmpty())
        return refus (r);

    int passes = 0; // the files of its folders that are not audio
    auto plans = planifier (d, &passes);

    // The folders are made and locked before the check of what is in them, so that another batch
    // cannot write there between the check and the renames at the end.
    DossiersFaits faits;
    std::vector<Verrou> verrous;
    std::vector<Identite> verrouilles;
    // A run that stops before its work leaves the folders as it found them: locks gone, new ones removed.
    const auto abandonner = [&] (IssueLot issue) {
        verrous.clear();
        faits.annuler();
        return issue;
    };
    for (const auto& dossier : dossiersDuLot (d))
    {
        if (! dossier.isDirectory())
        {
            if (! dossier.createDirectory())
                return abandonner (echec ("cannot make the folder " + lisible (dossier.getFullPathName())));
            faits.faits.push_back (dossier);
        }
        const auto id = identite (dossier.getFullPathName());
        if (id && std::find (verrouilles.begin(), verrouilles.end(), *id) != verrouilles.end())
            continue; // the same folder by another path: one lock
        Verrou v;
        if (auto r = v.prendre (dossier); r.failed())
            return abandonner (refus (r.getErrorMessage()));
        verrous.push_back (std::move (v));
        if (id)
            verrouilles.push_back (*id);
    }
    // The tree of a folder among the inputs, mirrored: each sub-folder written into is an output
    // folder as those above, made (by its bytes, which need not be UTF-8) and locked.
    for (const auto& dossier : sousDossiers (d, plans))
    {
        const auto chemin = octets (dossier.getFullPathName());
        if (! estDossier (dossier.getFullPathName()))
        {
            if (::mkdir (chemin.c_str(), 0777) != 0)
                return abandonner (echec ("cannot make the folder " + lisible (dossier.getFullPathName()) + ": " + juce::String (std::strerror (errno))));
            faits.faits.push_back (dossier);
        }
        Verrou v;
        if (auto r = v.prendre (dossier); r.failed())
            return abandonner (refus (r.getErrorMessage()));
        verrous.push_back (std::move (v));
    }

    Journal journal (d.dossier);
    if (auto r = journal.lire(); r.failed())
        return abandonner (echec (r.getErrorMessage()));
    if (d.reprendre)
        for (auto& p : plans)
            if (p.refus.isEmpty())
                if (const auto* l = journal.intacte (p.empreinte, p.sorties()))
                {
                    p.statut = Statut::garde;
                    p.csv = l->csv;
                }
    if (auto r = verifierLot (d, plans, journal); r.isNotEmpty())
        return abandonner (refus (r));

    std::optional<double> gainAlbum;
    std::optional<AlbumDecide> albumDecide; // what each file's report says of its album
    bool albumAtteint = true;
    if (d.album)
    {
        // The files that cannot be read are out of the album, and reported as failed.
        std::vector<std::unique_ptr<SimulationFichier>> fichiers;
        std::vector<size_t> membres; // their plans
        const auto reglages = reglagesDesSimulations (d.commune.reglages, d.commune.plafond);
        for (size_t i = 0; i < plans.size(); ++i)
        {
            if (plans[i].refus.isNotEmpty())
                continue;
            auto f = std::make_unique<SimulationFichier>();
            if (auto r = f->ouvrir (plans[i].entree, reglages, d.commune.taux, d.commune.doubleMono); r.failed())
            {
                plans[i].statut = Statut::echoue;
                plans[i].raison = r.getErrorMessage();
                continue;
            }
            fichiers.push_back (std::move (f));
            membres.push_back (i);
        }
        if (! fichiers.empty())
        {
            suivi.mesureAlbum ((int) fichiers.size());
            const auto& visee = *d.commune.visee;
            if (const auto decision = deciderAlbum (fichiers, visee, d.paralleles, d.regleAlbum))
            {
                gainAlbum = decision->gain;
                albumAtteint = cibleAtteinte (decision->sortie.sonie, visee.cible);
                albumDecide = AlbumDecide { d.regleAlbum, decision->sortie.sonie, bilanCible (*decision, visee) };
                suivi.album (albumDecide->ligne);
            }
            else
                for (const auto i : membres)
                {
                    plans[i].statut = Statut::echoue;
                    plans[i].raison = "no loudness to measure in the album: all of it is silent";
                }
        }
    }

    // What JUCE cannot name goes through hidden aliases of this run, beside the real outputs.
    const auto prefixeAlias = juce::String (".orvane-hote.") + juce::String ((int) ::getpid()) + ".";
    std::vector<juce::File> alias;
    const auto aPart = [] (const PlanFichier& p) { return p.statut == Statut::echoue || p.statut == Statut::garde; };
    for (size_t i = 0; i < plans.size(); ++i)
    {
        auto& p = plans[i];
        if (aPart (p) || estUtf8 (p.entree.getFullPathName()))
            continue;
        const auto nom = prefixeAlias + juce::String ((int) i);
        p.entreeEnfant = d.dossier.getChildFile (nom + ".entree" + p.entree.getFileExtension());
        p.sortieEnfant = d.dossier.getChildFile (nom + p.sortie.getFileExtension());
        if (p.rapport != juce::File())
            p.rapportEnfant = d.dossierRapports.getChildFile (nom + ".json");
        if (p.image != juce::File())
            p.imageEnfant = d.dossierImages.getChildFile (nom + ".png");
        alias.insert (alias.end(), { p.entreeEnfant, p.sortieEnfant, p.rapportEnfant, p.imageEnfant });
        if (::symlink (octets (p.entree.getFullPathName()).c_str(), octets (p.entreeEnfant.getFullPathName()).c_str()) != 0)
        {
            p.statut = Statut::echoue;
            p.raison = "cannot make an alias of its name: " + juce::String (std::strerror (errno));
        }
    }

    // Each child is handed its request on its standard input, written once here.
    std::vector<Tache> taches;
    std::vector<size_t> indices;
    for (size_t i = 0; i < plans.size(); ++i)
        if (! aPart (plans[i]))
        {
            auto enfant = requeteEnfant (d, plans[i], gainAlbum);
            enfant.album = albumDecide;
            const auto requete = enJson (enfant).toStdString();
            taches.push_back ({ plans[i].nom, { "render", "--request", "-" }, requete + "\n" });
            indices.push_back (i);
        }

    suivi.planifie (plans);
    for (size_t i = 0; i < plans.size(); ++i)
        if (aPart (plans[i]))
            suivi.fini (i, plans[i], {});

    // A child's words name its aliases where it was given them; the user reads the real names.
    const auto noms = [] (const PlanFichier& p, juce::String texte) {
        if (p.alias())
            // clang-format off
            for (const auto& [a, r] : { std::pair { p.entreeEnfant, p.entree }, { p.sortieEnfant, p.sortie },
                                        { p.rapportEnfant, p.rapport }, { p.imageEnfant, p.image } })
                // clang-format on
                if (a != juce::File())
                    texte = texte.replace (a.getFullPathName(), sansOctetsEchappes (r.getFullPathName()));
        return texte;
    };
    const auto finTache = [&] (PlanFichier& p, const Issue& issue) {
        if (issue.code == outils::codeReussi || issue.code == outils::codeNonConforme)
        {
            p.statut = issue.code == outils::codeReussi ? Statut::fait : Statut::nonConforme;
            p.raison = p.statut == Statut::fait ? juce::String() : raisonNonConforme (issue.lignes);
            p.csv = noms (p, depuisUneLigne (issue.csv));
            if (p.alias() && p.rapport != juce::File())
                if (auto r = nommerDansLeRapport (p); r.failed())
                    suivi.erreur (r.getErrorMessage());
            for (const auto& [a, r] : { std::pair { p.sortieEnfant, p.sortie }, { p.rapportEnfant, p.rapport }, { p.imageEnfant, p.image } })
                if (r != juce::File())
                    if (auto res = renommer (a, r, d.force || existe (r.getFullPathName())); res.failed())
                    {
                        p.statut = Statut::echoue;
                        p.raison = res.getErrorMessage();
                        return;
                    }
            // A file that does not conform is noted so that a rerun may write over it, and not
            // kept by --resume as done: it is rendered again, and says so again.
            LigneJournal ligne { p.empreinte, {}, p.csv, p.statut == Statut::fait };
            for (const auto& f : p.sorties())
                if (const auto s = Journal::constater (f))
                    ligne.sorties.push_back (*s);
            if (auto r = journal.noter (ligne); r.failed())
                suivi.erreur (r.getErrorMessage()); // the output stands; a rerun renders it again
        }
        else if ((issue.code == -1 || issue.code == outils::codeInterrompu) && lotInterrompu())
        {
            p.statut = Statut::nonLance;
            // A child that was running has an error of its own; one never started has none.
            p.raison = issue.erreur.isNotEmpty() ? "interrupted before its end" : "stopped by the interruption";
        }
        else
        {
            p.statut = Statut::echoue;
            p.raison = noms (p, issue.erreur);
        }
    };
    std::vector<bool> finies (taches.size());
    const auto issues = executerLot (taches, d.paralleles, [&] (int t, double f, const juce::String& etape, const Issue* issue) {
        auto& p = plans[indices[(size_t) t]];
        if (issue == nullptr)
            suivi.avance (indices[(size_t) t], f, etape);
        else
        {
            finTache (p, *issue);
            suivi.fini (indices[(size_t) t], p, issue->lignes);
            finies[(size_t) t] = true;
        }
    });
    // The tasks an interruption kept from starting end too, so that their lines say so.
    for (size_t t = 0; t < taches.size(); ++t)
        if (! finies[t])
        {
            finTache (plans[indices[t]], issues[t]);
            suivi.fini (indices[t], plans[indices[t]], {});
        }
    for (const auto& a : alias)
        if (a != juce::File())
            ::unlink (octets (a.getFullPathName()).c_str());

    // An album's tags need every file of it as written: they go on once all are, in place and
    // atomically as the tag command puts them (each file's track tags measured again with them),
    // and the journal takes the files as they are then.
    if (d.album && d.commune.etiquettesSonie && ! lotInterrompu())
    {
        std::vector<size_t> ecrits;
        std::vector<juce::File> sorties;
        for (size_t i = 0; i < plans.size(); ++i)
            if (plans[i].statut == Statut::fait || plans[i].statut == Statut::nonConforme || plans[i].statut == Statut::garde)
            {
                ecrits.push_back (i);
                sorties.push_back (plans[i].sortie);
            }
        const auto etiquetes = etiqueterEnPlace (sorties, *d.commune.etiquettesSonie, d.regleAlbum, d.commune.doubleMono);
        for (size_t k = 0; k < ecrits.size(); ++k)
        {
            auto& p = plans[ecrits[k]];
            if (etiquetes[k].resultat.failed())
            {
                // Written, with its own tags, but without its album's: not what was asked.
                p.statut = Statut::nonConforme;
                p.raison = "its album's tags: " + etiquetes[k].resultat.getErrorMessage();
                continue;
            }
            LigneJournal ligne { p.empreinte, {}, p.csv };
            for (const auto& f : p.sorties())
                if (const auto s = Journal::constater (f))
                    ligne.sorties.push_back (*s);
            if (auto r = journal.noter (ligne); r.failed())
                suivi.erreur (r.getErrorMessage());
        }
    }

    const bool interrompu = lotInterrompu();
    std::vector<FinFichier> fins;
    for (const auto& p : plans)
        fins.push_back ({ p.entree.getFullPathName(), p.statut, p.raison, p.csv });
    auto bilan = dresserBilan (fins, d.dossier.getFullPathName(), interrompu);
    if (! albumAtteint && bilan.code == outils::codeReussi)
    {
        bilan.code = outils::codeNonConforme;
        bilan.ligne << "; the album does not reach its target";
    }
    if (passes > 0)
        bilan.ligne << "; " << passes << (passes == 1 ? " other file" : " other files") << " passed over";
    if (d.dossierRapports != juce::File())
        if (auto r = ecrireTexte (d.dossierRapports.getChildFile (nomResume), bilan.csv); r.failed())
            return echec (r.getErrorMessage());
    return { bilan.code, {}, bilan };
}
}
