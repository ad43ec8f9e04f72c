#include "hote/lot/PlanLot.h"
#include "hote/fichiers/Decodeur.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Octets.h"
#include "hote/lot/Journal.h"
#include "hote/masterisation/Profils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>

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
        // Today's rule adds nothing, so that the journals of earlier runs still hold.
        if (d.regleAlbum != RegleAlbum::integree)
            texte << " " << nomRegleAlbum (d.regleAlbum);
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

/** An input of the batch: a file's path, and the path under the output folders its outputs take
    (its name, for a file given as such); or a folder that cannot be read, with the reason. */
struct Entree
{
    juce::String chemin, relatif, refus;
};

/** `relatif` without its extension: "cd1/a" for "cd1/a.wav". */
juce::String sansExtension (const juce::String& relatif)
{
    const int point = relatif.lastIndexOfChar ('.');
    return point > relatif.lastIndexOfChar ('/') + 1 ? relatif.substring (0, point) : relatif;
}

/** The files of `dossier` (bytes), under `relatif`, in the order of their names' bytes; its
    sub-folders' too with `recursif`, each folder once whatever links lead to it. */
void parcourir (const std::string& dossier, const juce::String& relatif, bool recursif, std::set<std::pair<dev_t, ino_t>>& vus,
                std::vector<Entree>& entrees, int& passes)
{
    if (const auto id = identite (depuisOctets (dossier)); id && ! vus.insert ({ id->appareil, id->inode }).second)
        return;
    DIR* rep = ::opendir (dossier.c_str());
    if (rep == nullptr)
    {
        entrees.push_back ({ depuisOctets (dossier), relatif, "cannot read the folder: " + juce::String (std::strerror (errno)).toLowerCase() });
        return;
    }
    std::vector<std::string> noms;
    while (const auto* e = ::readdir (rep))
        if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
            noms.emplace_back (e->d_name);
    ::closedir (rep);
    std::sort (noms.begin(), noms.end());
    for (const auto& nom : noms)
    {
        const auto chemin = dossier + "/" + nom;
        const auto sous = (relatif.isEmpty() ? juce::String() : relatif + "/") + depuisOctets (nom);
        const bool estUnDossier = estDossier (depuisOctets (chemin));
        // Hidden files are the system's or a program's (.DS_Store, AppleDouble's ._ files, a
        // run's temporaries and locks), never a track.
        if (nom[0] == '.')
            passes += estUnDossier ? 0 : 1;
        else if (estUnDossier)
        {
            if (recursif)
                parcourir (chemin, sous, recursif, vus, entrees, passes);
        }
        else if (estAudio (depuisOctets (chemin)))
            entrees.push_back ({ depuisOctets (chemin), sous, {} });
        else
            ++passes;
    }
}

/** Why the batch cannot name an output for this input; empty when it can. */
juce::String refusEntree (const DemandeLot& d, const PlanFichier& p)
{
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

bool estAudio (const juce::String& chemin)
{
    static const juce::StringArray extensions { "wav", "bwf", "rf64", "w64", "aif", "aiff", "aifc", "flac", "m4a",
                                                "mp4", "wv", "mp3", "aac", "ogg", "oga", "opus", "caf" };
    return extensions.contains (chemin.fromLastOccurrenceOf (".", false, false).toLowerCase()) || contientAudio (chemin);
}

std::vector<juce::File> sousDossiers (const DemandeLot& d, const std::vector<PlanFichier>& plans)
{
    const auto dessus = dossiersDuLot (d);
    std::set<juce::String> sous;
    for (const auto& p : plans)
        if (p.refus.isEmpty())
            for (const auto& f : p.sorties())
                for (auto dossier = juce::File (f).getParentDirectory();
                     std::find (dessus.begin(), dessus.end(), dossier) == dessus.end() && dossier != dossier.getParentDirectory();
                     dossier = dossier.getParentDirectory())
                    sous.insert (dossier.getFullPathName());
    // In the order of their paths, a folder comes before those in it.
    std::vector<juce::File> v;
    for (const auto& s : sous)
        v.emplace_back (s);
    return v;
}

std::vector<PlanFichier> planifier (const DemandeLot& d, int* passes)
{
    std::vector<Entree> entrees;
    int autres = 0;
    // The batch's own folders are never its inputs: an output folder inside a folder given with
    // -r would else have its last run's outputs rendered again, into a folder inside itself.
    std::set<std::pair<dev_t, ino_t>> vus;
    for (const auto& dossier : dossiersDuLot (d))
        if (const auto id = identite (dossier.getFullPathName()))
            vus.insert ({ id->appareil, id->inode });
    for (const auto& chemin : d.entrees)
    {
        if (estDossier (chemin))
            parcourir (octets (chemin), {}, d.recursif, vus, entrees, autres);
        else
            entrees.push_back ({ chemin, juce::File (chemin).getFileName(), {} });
    }
    if (passes != nullptr)
        *passes = autres;

    const auto* profil = trouverProfil (d.commune.profil);
    const auto* livrable = profil != nullptr ? &profil->livrable : nullptr;
    std::vector<PlanFichier> plans;
    for (const auto& e : entrees)
    {
        PlanFichier p;
        p.entree = juce::File (e.chemin);
        p.nom = e.relatif.isEmpty() ? p.entree.getFileName() : e.relatif;
        // A profile names its deliverable: each output is of its format, under the input's name.
        p.sortie = d.dossier.getChildFile (livrable != nullptr ? sansExtension (e.relatif) + livrable->extension : e.relatif);
        if (d.dossierRapports != juce::File())
            p.rapport = d.dossierRapports.getChildFile (sansExtension (e.relatif) + ".json");
        if (d.dossierImages != juce::File())
            p.image = d.dossierImages.getChildFile (sansExtension (e.relatif) + ".png");
        p.entreeEnfant = p.entree, p.sortieEnfant = p.sortie, p.rapportEnfant = p.rapport, p.imageEnfant = p.image;
        p.refus = e.refus.isNotEmpty() ? lisible (p.nom) + ": " + e.refus : refusEntree (d, p);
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
