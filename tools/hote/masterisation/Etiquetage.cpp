#include "hote/masterisation/Etiquetage.h"
#include "hote/fichiers/FichierTemporaire.h"
#include "hote/fichiers/Lecture.h"
#include "hote/fichiers/Octets.h"
#include "hote/masterisation/Cible.h"
#include "hote/rapport/Releves.h"

#include "autoreglage/CompteurSonie.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace hote
{
namespace
{
using mirelda::autoreglage::CompteurSonie;

// Far more than an Ogg page (at most 65,307 bytes), so that the first read holds an Opus header's whole.
constexpr size_t tailleCopie = 1 << 20;

using EtatFichier = struct stat;

/** A file being tagged: its temporary, a copy of it, which is measured and tagged. */
struct EnCours
{
    std::unique_ptr<FichierTemporaire> temporaire;
    juce::File copie; // the temporary, by its path
    MesureFichier mesure;
    EtatFichier original {}; // its permissions and owner, which the tagged file keeps
};

/** Gives the tagged copy the original's permissions and, where the system lets it, its owner:
    once tagged, so that a mode without the owner's write bit does not keep the tags out. */
juce::Result garderDroits (const juce::File& original, const std::string& copie, const EtatFichier& etat)
{
    if (::chmod (copie.c_str(), etat.st_mode & 07777) != 0)
        return juce::Result::fail ("cannot keep the permissions of " + original.getFullPathName() + ": " + juce::String (std::strerror (errno)));
    [[maybe_unused]] const int proprietaire = ::chown (copie.c_str(), etat.st_uid, etat.st_gid); // only root may give a file away
    return juce::Result::ok();
}

/** Copies `original` (a regular file, read through its descriptor) into the temporary, noting
    its permissions and owner; with `gainOpus`, an Opus file's header gain set to it on the way.
    A file its user may not write is not tagged: the rename would replace it all the same. */
juce::Result copier (const juce::File& original, FichierTemporaire& temporaire, std::optional<std::int16_t> gainOpus, EtatFichier& etat)
{
    const auto nom = original.getFullPathName();
    if (::access (octets (nom).c_str(), W_OK) != 0)
        return juce::Result::fail ("cannot tag " + nom + ": " + juce::String (std::strerror (errno)));
    const auto echec = [&] (int numero) { return juce::Result::fail ("cannot read " + nom + ": " + juce::String (std::strerror (numero))); };
    const int fd = ::open (octets (nom).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return echec (errno);
    std::vector<char> tampon (tailleCopie);
    juce::Result r = juce::Result::ok();
    if (::fstat (fd, &etat) != 0)
        r = echec (errno);
    else if (! S_ISREG (etat.st_mode))
        r = juce::Result::fail ("cannot tag " + nom + ": not a regular file");
    for (juce::int64 position = 0; r.wasOk();)
    {
        size_t n = 0;
        while (n < tampon.size())
        {
            const auto lus = ::read (fd, tampon.data() + n, tampon.size() - n);
            if (lus < 0 && errno == EINTR)
                continue;
            if (lus < 0)
            {
                r = echec (errno);
                break;
            }
            if (lus == 0)
                break;
            n += (size_t) lus;
        }
        if (r.failed() || n == 0)
            break;
        if (position == 0 && gainOpus && gainEnTeteOpus (tampon.data(), n))
            if (! poserGainEnTeteOpus (tampon.data(), n, *gainOpus))
                r = juce::Result::fail ("cannot set the header gain of " + nom + ": its first page does not read back");
        if (r.wasOk() && ! temporaire.ecrire (position, tampon.data(), n))
            r = temporaire.etat();
        position += (juce::int64) n;
    }
    ::close (fd);
    return r;
}
}

juce::Result mesurerPourEtiquettes (const juce::File& fichier, const juce::File& nom, bool doubleMono, MesureFichier& mesure)
{
    Lecture lecture;
    if (auto r = lecture.ouvrir (fichier); r.failed())
        return juce::Result::fail (r.getErrorMessage().replace (fichier.getFullPathName(), nom.getFullPathName()));
    const double taux = lecture.getTaux();
    const int nbCanaux = lecture.getNbCanaux();
    CompteurSonie compteur (taux, nbCanaux);
    Releves releves (taux, nbCanaux, 0, 1, doubleMono);
    constexpr int taille = 65536;
    juce::AudioBuffer<float> bloc (nbCanaux, taille);
    for (int n; (n = lecture.lire (bloc.getArrayOfWritePointers(), taille)) > 0;)
    {
        compteur.ajouter (bloc.getArrayOfReadPointers(), n);
        releves.ajouter (bloc.getArrayOfReadPointers(), n);
    }
    if (auto r = lecture.getEchec(); r.failed())
        return juce::Result::fail (r.getErrorMessage().replace (fichier.getFullPathName(), nom.getFullPathName()));
    // A cut file's measure is of what is left: tags made from it would be wrong once it is mended.
    if (const auto& t = lecture.getTroncature())
        return juce::Result::fail (nom.getFullPathName() + " is " + decrire (*t, taux) + ": not tagged");
    const bool deuxFois = compteDouble (nbCanaux, doubleMono);
    const auto sonie = sonieMesuree (compteur, deuxFois);
    if (! sonie.valide)
        return juce::Result::fail (nom.getFullPathName() + " has no loudness to tag: it is silent");
    mesure.sonie = { sonie.lufs, std::pow (10.0, releves.resultats().creteVraie / 20.0) };
    mesure.blocs = deuxFois ? compterDeuxFois (compteur.blocs()) : compteur.blocs();
    return juce::Result::ok();
}

MesureSonie mesureAlbum (const std::vector<MesureFichier>& fichiers, RegleAlbum regle)
{
    MesureSonie album { -std::numeric_limits<double>::infinity(), 0.0 };
    std::vector<double> blocs;
    for (const auto& f : fichiers)
    {
        album.crete = std::max (album.crete, f.sonie.crete);
        if (regle == RegleAlbum::plusForte)
            album.lufs = std::max (album.lufs, f.sonie.lufs);
        else
            blocs.insert (blocs.end(), f.blocs.begin(), f.blocs.end());
    }
    if (regle == RegleAlbum::integree)
        if (const auto s = mirelda::autoreglage::integrer (blocs); s.valide)
            album.lufs = s.lufs;
    return album;
}

std::vector<IssueEtiquetage> etiqueterEnPlace (const std::vector<juce::File>& fichiers, SchemaSonie schema, std::optional<RegleAlbum> album,
                                               bool doubleMono)
{
    std::vector<IssueEtiquetage> issues (fichiers.size());
    std::vector<EnCours> enCours (fichiers.size());
    // The header gain an r128 file plays at: none, the tags carry it all.
    const auto gainOpus = schema == SchemaSonie::r128 ? std::optional<std::int16_t> (0) : std::nullopt;
    for (size_t i = 0; i < fichiers.size(); ++i)
    {
        auto& issue = issues[i];
        auto& e = enCours[i];
        issue.fichier = fichiers[i];
        issue.sonie.schema = schema;
        e.temporaire = std::make_unique<FichierTemporaire> (fichiers[i]);
        e.copie = juce::File (depuisOctets (e.temporaire->getChemin()));
        issue.resultat = e.temporaire->etat();
    }
    // Copying and decoding are each file's own work: one file a core.
    std::atomic<size_t> suivant { 0 };
    const auto travailler = [&] {
        for (size_t i; (i = suivant++) < fichiers.size();)
        {
            auto& issue = issues[i];
            auto& e = enCours[i];
            if (issue.resultat.wasOk())
                issue.resultat = copier (fichiers[i], *e.temporaire, gainOpus, e.original);
            if (issue.resultat.wasOk())
                issue.resultat = mesurerPourEtiquettes (e.copie, fichiers[i], doubleMono, e.mesure);
            issue.sonie.piste = e.mesure.sonie;
        }
    };
    std::vector<std::thread> fils;
    const auto nbFils = std::min<size_t> (fichiers.size(), std::max (1u, std::thread::hardware_concurrency()));
    for (size_t t = 1; t < nbFils; ++t)
        fils.emplace_back (travailler);
    travailler();
    for (auto& f : fils)
        f.join();
    if (album)
    {
        std::vector<MesureFichier> mesures;
        juce::String manque;
        for (size_t i = 0; i < fichiers.size(); ++i)
        {
            mesures.push_back (enCours[i].mesure);
            if (issues[i].resultat.failed() && manque.isEmpty())
                manque = fichiers[i].getFileName();
        }
        // Without one of its files, an album's gain would be another album's.
        if (manque.isNotEmpty())
            for (auto& issue : issues)
                if (issue.resultat.wasOk())
                    issue.resultat = juce::Result::fail ("cannot tag " + issue.fichier.getFullPathName() + ": " + manque
                                                         + ", of the same album, could not be measured");
        const auto a = mesureAlbum (mesures, *album);
        for (auto& issue : issues)
            issue.sonie.album = a;
    }
    for (size_t i = 0; i < fichiers.size(); ++i)
    {
        auto& issue = issues[i];
        auto& e = enCours[i];
        if (issue.resultat.wasOk())
            issue.resultat = poserEtiquettesSonie (e.copie, fichiers[i], issue.sonie, issue.bilan);
        // The file stays its owner's, as readable as it was: a tagger changes nothing else of it.
        if (issue.resultat.wasOk())
            issue.resultat = garderDroits (fichiers[i], e.temporaire->getChemin(), e.original);
        if (issue.resultat.wasOk())
            issue.resultat = e.temporaire->terminer();
        if (issue.resultat.wasOk())
        {
            if (::rename (e.temporaire->getChemin().c_str(), octets (fichiers[i].getFullPathName()).c_str()) == 0)
            {
                e.temporaire->deplace();
                // The new name on the disk too, as the file's contents are.
                if (const int dossier = ::open (octets (fichiers[i].getParentDirectory().getFullPathName()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    dossier >= 0)
                {
                    ::fsync (dossier);
                    ::close (dossier);
                }
            }
            else
                issue.resultat = juce::Result::fail ("cannot replace " + fichiers[i].getFullPathName() + ": " + juce::String (std::strerror (errno)));
        }
        e.temporaire.reset(); // a temporary not moved goes here
    }
    return issues;
}
}
