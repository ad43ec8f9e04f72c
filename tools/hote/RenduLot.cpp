#include "hote/RenduLot.h"
#include "hote/Album.h"
#include "hote/BilanLot.h"
#include "hote/Cible.h"
#include "hote/EcritureAtomique.h"
#include "hote/EcritureAudio.h"
#include "hote/Journal.h"
#include "hote/LigneCommande.h"
#include "hote/Lot.h"
#include "hote/Masterisation.h"
#include "hote/Octets.h"
#include "hote/Rapport.h"
#include "hote/Verrou.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <unistd.h>

namespace hote
{
namespace
{
constexpr const char* nomResume = "resume.csv";

/** What one input of the batch writes, and what its child is given: the same paths, or, for a
    name that is not UTF-8 (which JUCE's file calls cannot reach), hidden aliases beside the
    outputs that the batch renames to the real names once the child is done. */
struct Plan
{
    juce::File entree, sortie, rapport, image;
    juce::File entreeEnfant, sortieEnfant, rapportEnfant, imageEnfant;
    juce::String refus;     // why the batch cannot render it; empty when it can
    juce::String empreinte; // the request's settings for it, for the journal
    Statut statut = Statut::nonLance;
    juce::String raison, csv;
    bool lance = false;

    bool alias() const { return entreeEnfant != entree; }

    /** Its outputs, the audio first. */
    juce::StringArray sorties() const
    {
        juce::StringArray s;
        for (const auto& f : { sortie, rapport, image })
            if (f != juce::File())
                s.add (f.getFullPathName());
        return s;
    }
};

/** The arguments of the child that renders one file as the batch asks. */
juce::StringArray argumentsEnfant (const DemandeLot& d, const Plan& p, std::optional<double> gainAlbum)
{
    juce::StringArray a { "render", p.entreeEnfant.getFullPathName(), p.sortieEnfant.getFullPathName(),
                          "--module", d.module.getFullPathName(), "--block", juce::String (d.options.tailleBloc) };
    const auto nombre = [] (double x) { return juce::String (x, 1); };
    if (d.options.bits)
        a.addArray ({ "--bits", juce::String (*d.options.bits) });
    if (gainAlbum)
        a.addArray ({ "--gain", nombre (*gainAlbum), "--album" });
    else if (d.gain)
        a.addArray ({ "--gain", nombre (*d.gain) });
    if (d.visee)
        a.addArray ({ "--cible", juce::String (d.visee->cible) }); // as given: a target is not rounded
    if (d.visee || d.gain)
        a.addArray ({ "--plafond", nombre (d.plafond) });
    if (d.automatique)
        a.add ("--auto");
    if (p.rapport != juce::File())
        a.addArray ({ "--rapport", p.rapportEnfant.getFullPathName() });
    if (p.image != juce::File())
        a.addArray ({ "--image", p.imageEnfant.getFullPathName() });
    // A child is a batch's: what it writes is what the batch checked, the output's name included.
    a.add ("--force");
    for (const auto& [id, valeur] : d.options.parametres)
        a.add (id + "=" + valeur);
    return a;
}

/** The input's size and time, which a changed input changes. */
juce::String etat (const juce::File& f)
{
    const auto s = Journal::constater (f.getFullPathName());
    return f.getFullPathName() + (s ? " " + juce::String (s->taille) + " " + juce::String (s->modifie) : juce::String (" absent"));
}

/** The hash under which the journal knows a render of this plan: its child's arguments (with the
    real paths), the module's and the input's size and time, and for an album every member's,
    since the album's gain comes from all of them. */
juce::String empreinte (const DemandeLot& d, const Plan& p, const std::vector<Plan>& plans)
{
    auto reelle = p;
    reelle.entreeEnfant = p.entree, reelle.sortieEnfant = p.sortie, reelle.rapportEnfant = p.rapport, reelle.imageEnfant = p.image;
    juce::String texte = argumentsEnfant (d, reelle, std::nullopt).joinIntoString ("\n") + "\n" + etat (p.entree);
    if (d.album)
        for (const auto& autre : plans)
            texte << "\n" << etat (autre.entree);
    return juce::String::toHexString (texte.hashCode64());
}

/** The last `n` parts of a path ("autre/entree.wav" for 2), or all of it when it has no more. */
juce::String fin (const juce::String& chemin, int n)
{
    int i = chemin.length();
    for (int k = 0; k < n && i > 0; ++k)
        i = chemin.substring (0, i - 1).lastIndexOfChar ('/') + 1;
    return i <= 0 ? chemin : chemin.substring (i);
}

/** Two paths shown the same way, with as many of their last parts as tell them apart. */
std::pair<juce::String, juce::String> distinguer (const juce::String& a, const juce::String& b)
{
    for (int n = 1; n < 64; ++n)
    {
        const auto fa = fin (a, n), fb = fin (b, n);
        if (fa != fb)
            return { lisible (fa), lisible (fb) };
        if (fa == a || fb == b)
            break;
    }
    return { lisible (a), lisible (b) };
}

/** Why the batch cannot name an output for this input; empty when it can. */
juce::String refusEntree (const DemandeLot& d, const Plan& p)
{
    const auto nom = lisible (p.entree.getFileName());
    if (estDossier (p.entree.getFullPathName()))
        return nom + " is a folder: a batch takes files, and does not go into folders";
    if (auto r = verifierSortieAudio (p.sortie, d.options.bits); r.failed())
        return r.getErrorMessage() + " (a batch names each output as its input)";
    return {};
}

/** The folders of the batch, each once (a report folder may be the output folder). */
std::vector<juce::File> dossiers (const DemandeLot& d)
{
    std::vector<juce::File> v;
    for (const auto& f : { d.dossier, d.dossierRapports, d.dossierImages })
        if (f != juce::File() && std::find (v.begin(), v.end(), f) == v.end())
            v.push_back (f);
    return v;
}

/** The refusal of the folders themselves: not UTF-8, a file, a report or picture folder with the
    extension of a file; empty when none. */
juce::String refusDossiers (const DemandeLot& d)
{
    for (const auto& dossier : dossiers (d))
    {
        const auto nom = lisible (dossier.getFullPathName());
        if (! estUtf8 (dossier.getFullPathName()))
            return "cannot write into " + nom + ": the name of a batch's folder must be UTF-8";
        if (existe (dossier.getFullPathName()) && ! estDossier (dossier.getFullPathName()))
            return nom + " is a file, not a folder";
    }
    const std::pair<const juce::File*, const char*> avecFichiers[] = { { &d.dossierRapports, "--rapport" }, { &d.dossierImages, "--image" } };
    for (const auto& [dossier, option] : avecFichiers)
        if (*dossier != juce::File() && dossier->getFileExtension().isNotEmpty() && ! estDossier (dossier->getFullPathName()))
            return juce::String (option) + " " + lisible (dossier->getFileName())
                   + ": a batch writes one file for each input into a folder; give the folder's name, not a file's";
    return {};
}

/** The refusal of a batch that would write twice to one place, over one of its inputs, or over
    what is there without --force; empty when none. Run with the folders locked, so that nothing
    the check passes appears before the batch ends. */
juce::String verifier (const DemandeLot& d, const std::vector<Plan>& plans, const Journal& journal)
{
    std::map<juce::String, const Plan*> ecrits; // what is written, by whom
    std::vector<std::pair<Identite, const Plan*>> entrees;
    for (const auto& p : plans)
        if (const auto id = identite (p.entree.getFullPathName()))
            entrees.emplace_back (*id, &p);

    const auto resume = d.dossierRapports != juce::File() ? d.dossierRapports.getChildFile (nomResume) : juce::File();
    for (const auto& p : plans)
    {
        if (p.refus.isNotEmpty())
            continue;
        for (const auto& f : p.sorties())
        {
            if (const auto deja = ecrits.find (f); deja != ecrits.end())
            {
                const auto [a, b] = distinguer (deja->second->entree.getFullPathName(), p.entree.getFullPathName());
                return a + " and " + b + " would both go to one output, " + lisible (f);
            }
            ecrits[f] = &p;
        }
    }
    // An input among the outputs, by the file itself (a link, another path to the folder, a hard
    // link): before the check of what is there, whose message offers --force.
    for (const auto& f : ecrits)
        if (const auto id = identite (f.first))
            for (const auto& [entree, p] : entrees)
                if (*id == entree)
                    return lisible (f.first) + " is the input " + lisible (p->entree.getFullPathName())
                           + ": a render never writes over an input, not even with --force";
    if (resume != juce::File())
        if (const auto id = identite (resume.getFullPathName()))
            for (const auto& [entree, p] : entrees)
                if (*id == entree)
                    return lisible (resume.getFullPathName()) + " is the input " + lisible (p->entree.getFullPathName());

    if (d.force)
        return {};
    juce::StringArray existants;
    for (const auto& p : plans)
        if (p.refus.isEmpty() && p.statut != Statut::garde)
            for (const auto& f : p.sorties())
                if (existe (f) && ! (d.reprendre && journal.connait (p.empreinte, f)))
                    existants.add (lisible (f));
    if (resume != juce::File() && existe (resume.getFullPathName()) && ! d.reprendre)
        existants.add (lisible (resume.getFullPathName()));
    if (existants.isEmpty())
        return {};
    return existants[0] + (existants.size() > 1 ? " and " + juce::String (existants.size() - 1) + " more" : juce::String())
           + " already there; --force writes over them" + (d.reprendre ? " (--resume keeps only what its journal knows)" : "");
}

/** The progress of every file, one line each: redrawn in place on a terminal, else a line when a
    file ends. */
class Tableau
{
public:
    Tableau (const std::vector<Plan>& plans) : lignes (plans.size()), noms ((size_t) plans.size())
    {
        for (size_t i = 0; i < plans.size(); ++i)
            noms[i] = lisible (plans[i].entree.getFileName());
        terminal = isatty (STDERR_FILENO) != 0;
    }

    void avancer (size_t i, double f, const juce::String& etape) { dessiner (i, etape + " " + juce::String ((int) (f * 100.0)) + "%", false); }
    void finir (size_t i, const juce::String& texte) { dessiner (i, texte, true); }

private:
    void dessiner (size_t i, const juce::String& texte, bool fin)
    {
        lignes[i] = lisible (texte);
        if (terminal)
        {
            if (dessinees > 0)
                std::cerr << "\x1b[" << dessinees << "F";
            for (size_t k = 0; k < lignes.size(); ++k)
                std::cerr << "\x1b[2K" << noms[k] << "  " << lignes[k] << '\n';
            std::cerr << std::flush;
            dessinees = (int) lignes.size();
        }
        else if (fin)
            std::cout << noms[i] << "  " << lignes[i] << std::endl;
    }

    std::vector<juce::String> lignes, noms;
    bool terminal = false;
    int dessinees = 0;
};

juce::String ligneDeFin (const Plan& p, const juce::StringArray& lignesEnfant)
{
    switch (p.statut)
    {
        case Statut::fait: return "done" + (lignesEnfant.isEmpty() ? juce::String() : ": " + lignesEnfant[0]);
        case Statut::nonConforme: return "DOES NOT CONFORM: " + p.raison;
        case Statut::echoue: return "FAILED: " + p.raison;
        case Statut::nonLance: return "not run" + (p.raison.isEmpty() ? juce::String() : ": " + p.raison);
        case Statut::garde: return "kept: an earlier run of the same settings wrote it";
    }
    return {};
}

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
juce::Result nommerDansLeRapport (const Plan& p)
{
    auto texte = p.rapportEnfant.loadFileAsString();
    for (const auto& [alias, reel] : { std::pair { p.entreeEnfant, p.entree }, { p.sortieEnfant, p.sortie } })
        texte = texte.replace (juce::JSON::toString (alias.getFullPathName()), juce::JSON::toString (sansOctetsEchappes (reel.getFullPathName())));
    return ecrireTexte (p.rapportEnfant, texte);
}

/** The folders the batch made for this run, removed again (once their locks are gone) when it
    refuses to run. */
struct DossiersFaits
{
    std::vector<juce::File> faits;
    void annuler()
    {
        for (auto f = faits.rbegin(); f != faits.rend(); ++f)
            f->deleteFile(); // only when empty
    }
};
}

int rendreLot (const DemandeLot& d)
{
    if (auto refus = refusDossiers (d); refus.isNotEmpty())
        return refuser (refus);

    std::vector<Plan> plans;
    for (const auto& chemin : d.entrees)
    {
        const juce::File entree (chemin);
        Plan p;
        p.entree = entree;
        p.sortie = d.dossier.getChildFile (entree.getFileName());
        if (d.dossierRapports != juce::File())
            p.rapport = d.dossierRapports.getChildFile (entree.getFileNameWithoutExtension() + ".json");
        if (d.dossierImages != juce::File())
            p.image = d.dossierImages.getChildFile (entree.getFileNameWithoutExtension() + ".png");
        p.entreeEnfant = p.entree, p.sortieEnfant = p.sortie, p.rapportEnfant = p.rapport, p.imageEnfant = p.image;
        p.refus = refusEntree (d, p);
        if (p.refus.isNotEmpty())
        {
            p.statut = Statut::echoue;
            p.raison = p.refus;
        }
        plans.push_back (p);
    }
    for (auto& p : plans)
        p.empreinte = empreinte (d, p, plans);

    // The folders are made and locked before the check of what is in them, so that another batch
    // cannot write there between the check and the renames at the end.
    DossiersFaits faits;
    std::vector<Verrou> verrous;
    std::vector<Identite> verrouilles;
    for (const auto& dossier : dossiers (d))
    {
        if (! dossier.isDirectory())
        {
            if (! dossier.createDirectory())
            {
                faits.annuler();
                return echouer ("cannot make the folder " + lisible (dossier.getFullPathName()));
            }
            faits.faits.push_back (dossier);
        }
        const auto id = identite (dossier.getFullPathName());
        if (id && std::find (verrouilles.begin(), verrouilles.end(), *id) != verrouilles.end())
            continue; // the same folder by another path: one lock
        Verrou v;
        if (auto r = v.prendre (dossier); r.failed())
        {
            verrous.clear();
            faits.annuler();
            return refuser (r.getErrorMessage());
        }
        verrous.push_back (std::move (v));
        if (id)
            verrouilles.push_back (*id);
    }

    Journal journal (d.dossier);
    if (auto r = journal.lire(); r.failed())
    {
        verrous.clear();
        faits.annuler();
        return echouer (r.getErrorMessage());
    }
    if (d.reprendre)
        for (auto& p : plans)
            if (p.refus.isEmpty())
                if (const auto* l = journal.intacte (p.empreinte, p.sorties()))
                {
                    p.statut = Statut::garde;
                    p.csv = l->csv;
                }
    if (auto refus = verifier (d, plans, journal); refus.isNotEmpty())
    {
        verrous.clear();
        faits.annuler();
        return refuser (refus);
    }

    std::optional<double> gainAlbum;
    bool albumAtteint = true;
    if (d.album)
    {
        // The files that cannot be read are out of the album, and reported as failed.
        std::vector<std::unique_ptr<SimulationFichier>> fichiers;
        std::vector<size_t> membres; // their plans
        const auto reglages = reglagesDesSimulations (d.options, d.plafond);
        for (size_t i = 0; i < plans.size(); ++i)
        {
            if (plans[i].refus.isNotEmpty())
                continue;
            auto f = std::make_unique<SimulationFichier>();
            if (auto r = f->ouvrir (plans[i].entree, reglages); r.failed())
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
            std::cerr << "measuring the album's " << fichiers.size() << " files" << std::endl;
            if (const auto decision = deciderAlbum (fichiers, *d.visee, d.paralleles))
            {
                gainAlbum = decision->gain;
                albumAtteint = cibleAtteinte (decision->sortie.sonie, d.visee->cible);
                std::cout << "album: " << bilanCible (*decision, *d.visee) << std::endl;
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
    const auto aPart = [] (const Plan& p) { return p.statut == Statut::echoue || p.statut == Statut::garde; };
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

    std::vector<Tache> taches;
    std::vector<size_t> indices;
    for (size_t i = 0; i < plans.size(); ++i)
        if (! aPart (plans[i]))
        {
            taches.push_back ({ plans[i].entree.getFileName(), argumentsEnfant (d, plans[i], gainAlbum) });
            indices.push_back (i);
        }

    Tableau tableau (plans);
    for (size_t i = 0; i < plans.size(); ++i)
        if (aPart (plans[i]))
            tableau.finir (i, ligneDeFin (plans[i], {}));

    // A child's words name its aliases where it was given them; the user reads the real names.
    const auto noms = [] (const Plan& p, juce::String texte) {
        if (p.alias())
            for (const auto& [a, r] : { std::pair { p.entreeEnfant, p.entree }, { p.sortieEnfant, p.sortie },
                                        { p.rapportEnfant, p.rapport }, { p.imageEnfant, p.image } })
                if (a != juce::File())
                    texte = texte.replace (a.getFullPathName(), sansOctetsEchappes (r.getFullPathName()));
        return texte;
    };
    const auto finTache = [&] (Plan& p, const Issue& issue) {
        if (issue.code == codeReussi || issue.code == codeNonConforme)
        {
            p.statut = issue.code == codeReussi ? Statut::fait : Statut::nonConforme;
            p.raison = p.statut == Statut::fait ? juce::String() : issue.lignes.isEmpty() ? juce::String ("not what was asked") : issue.lignes[0];
            p.csv = noms (p, depuisUneLigne (issue.csv));
            if (p.alias() && p.rapport != juce::File())
                if (auto r = nommerDansLeRapport (p); r.failed())
                    std::cerr << prefixeErreur << lisible (r.getErrorMessage()) << std::endl;
            for (const auto& [a, r] : { std::pair { p.sortieEnfant, p.sortie }, { p.rapportEnfant, p.rapport }, { p.imageEnfant, p.image } })
                if (r != juce::File())
                    if (auto res = renommer (a, r, d.force || existe (r.getFullPathName())); res.failed())
                    {
                        p.statut = Statut::echoue;
                        p.raison = res.getErrorMessage();
                        return;
                    }
            LigneJournal ligne { p.empreinte, {}, p.csv };
            for (const auto& f : p.sorties())
                if (const auto s = Journal::constater (f))
                    ligne.sorties.push_back (*s);
            if (auto r = journal.noter (ligne); r.failed())
                std::cerr << prefixeErreur << r.getErrorMessage() << std::endl; // the output stands; a rerun renders it again
        }
        else if (lotInterrompu())
        {
            p.statut = Statut::nonLance;
            p.raison = "stopped by the interruption";
        }
        else
        {
            p.statut = Statut::echoue;
            p.raison = noms (p, issue.erreur);
        }
    };
    executerLot (taches, d.paralleles, [&] (int t, double f, const juce::String& etape, const Issue* issue) {
        auto& p = plans[indices[(size_t) t]];
        p.lance = true;
        if (issue == nullptr)
            tableau.avancer (indices[(size_t) t], f, etape);
        else
        {
            finTache (p, *issue);
            tableau.finir (indices[(size_t) t], ligneDeFin (p, issue->lignes));
        }
    });
    for (const auto& a : alias)
        if (a != juce::File())
            ::unlink (octets (a.getFullPathName()).c_str());

    const bool interrompu = lotInterrompu();
    std::vector<FinFichier> fins;
    for (const auto& p : plans)
        fins.push_back ({ p.entree.getFullPathName(), p.statut, p.raison, p.csv });
    auto bilan = dresserBilan (fins, d.dossier.getFullPathName(), interrompu);
    if (! albumAtteint && bilan.code == codeReussi)
    {
        bilan.code = codeNonConforme;
        bilan.ligne << "; the album does not reach its target";
    }
    if (d.dossierRapports != juce::File())
        if (auto r = ecrireTexte (d.dossierRapports.getChildFile (nomResume), bilan.csv); r.failed())
            return echouer (r.getErrorMessage());
    std::cout << bilan.ligne << std::endl;
    return bilan.code;
}
}
