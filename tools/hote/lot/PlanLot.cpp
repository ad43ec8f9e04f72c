#include "hote/lot/PlanLot.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Octets.h"
#include "hote/lot/Journal.h"

#include <map>

namespace hote
{
namespace
{
/** The input's size and time, which a changed input changes. */
juce::String etat (const juce::File& f)
{
    const auto s = Journal::constater (f.getFullPathName());
    return f.getFullPathName() + (s ? " " + juce::String (s->taille) + " " + juce::String (s->modifie) : juce::String (" absent"));
}

/** The hash under which the journal knows a render of this plan: its request's JSON (with the
    real paths, before an album's gain, which the album's inputs decide) and the input's size and
    time, and for an album every member's, since the album's gain comes from all of them. */
juce::String empreinte (const DemandeLot& d, const PlanFichier& p, const std::vector<PlanFichier>& plans)
{
    auto reelle = p;
    reelle.entreeEnfant = p.entree, reelle.sortieEnfant = p.sortie, reelle.rapportEnfant = p.rapport, reelle.imageEnfant = p.image;
    juce::String texte = enJson (requeteEnfant (d, reelle, std::nullopt)) + "\n" + etat (p.entree);
    if (d.album)
    {
        texte << "\nalbum";
        for (const auto& autre : plans)
            texte << "\n"
                  << etat (autre.entree);
    }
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
juce::String refusEntree (const DemandeLot& d, const PlanFichier& p)
{
    const auto nom = lisible (p.entree.getFileName());
    if (estDossier (p.entree.getFullPathName()))
        return nom + " is a folder: a batch takes files, and does not go into folders";
    if (auto r = verifierSortieAudio (p.sortie, { d.commune.bits, std::nullopt, d.commune.codec, d.commune.debit }); r.failed())
        return r.getErrorMessage() + " (a batch names each output as its input)";
    return {};
}
}

Requete requeteEnfant (const DemandeLot& d, const PlanFichier& p, std::optional<double> gainAlbum)
{
    auto r = d.commune;
    r.entree = p.entreeEnfant, r.sortie = p.sortieEnfant, r.rapport = p.rapportEnfant, r.image = p.imageEnfant;
    if (gainAlbum)
        r.gain = mirelda::autoreglage::auDixieme (*gainAlbum);
    return r;
}

std::vector<PlanFichier> planifier (const DemandeLot& d)
{
    std::vector<PlanFichier> plans;
    for (const auto& chemin : d.entrees)
    {
        const juce::File entree (chemin);
        PlanFichier p;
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
    return plans;
}

std::vector<juce::File> dossiersDuLot (const DemandeLot& d)
{
    std::vector<juce::File> v;
    for (const auto& f : { d.dossier, d.dossierRapports, d.dossierImages })
        if (f != juce::File() && std::find (v.begin(), v.end(), f) == v.end())
            v.push_back (f);
    return v;
}

juce::String refusDossiers (const DemandeLot& d)
{
    for (const auto& dossier : dossiersDuLot (d))
    {
        const auto nom = lisible (dossier.getFullPathName());
        if (! estUtf8 (dossier.getFullPathName()))
            return "cannot write into " + nom + ": the name of a batch's folder must be UTF-8";
        if (existe (dossier.getFullPathName()) && ! estDossier (dossier.getFullPathName()))
            return nom + " is a file, not a folder";
    }
    const std::pair<const juce::File*, const char*> avecFichiers[] = { { &d.dossierRapports, "--report" }, { &d.dossierImages, "--image" } };
    for (const auto& [dossier, option] : avecFichiers)
        if (*dossier != juce::File() && dossier->getFileExtension().isNotEmpty() && ! estDossier (dossier->getFullPathName()))
            return juce::String (option) + " " + lisible (dossier->getFileName())
                   + ": a batch writes one file for each input into a folder; give the folder's name, not a file's";
    return {};
}

juce::String verifierLot (const DemandeLot& d, const std::vector<PlanFichier>& plans, const Journal& journal)
{
    std::map<juce::String, const PlanFichier*> ecrits; // what is written, by whom
    std::vector<std::pair<Identite, const PlanFichier*>> entrees;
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
}
