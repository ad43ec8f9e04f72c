#include "hote/commandes/AffichageLot.h"
#include "hote/commandes/Commandes.h"
#include "hote/commandes/RequeteDeLaLigne.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Lecture.h"
#include "hote/fichiers/Octets.h"
#include "hote/hebergement/EcouteAuto.h"
#include "hote/lot/Lot.h"
#include "hote/masterisation/Masterisation.h"

#include "commun/Messages.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace hote
{
namespace
{
/** A bar for one stage of the render, redrawn in place. */
void afficherBarre (const juce::String& etape, double fraction)
{
    const int largeur = 40;
    const int plein = (int) (fraction * largeur);
    std::cerr << "\r" << etape << " [" << std::string ((size_t) plein, '#') << std::string ((size_t) (largeur - plein), '.') << "] "
              << (int) (fraction * 100.0) << "%  " << std::flush;
}

/** Under -v, what the render loads and the settings it runs with. */
void direReglages (const Requete& d)
{
    outils::ecrireDetail ("module " + d.module.getFullPathName());
    juce::String reglages = "blocks of " + juce::String (d.tailleBloc) + " samples";
    if (d.bits)
        reglages << ", " << *d.bits << " bits";
    if (d.visee)
        reglages << ", target " << juce::String (d.visee->cible) << " LUFS under " << juce::String (d.plafond) << " dBTP";
    if (d.gain)
        reglages << ", gain " << juce::String (*d.gain) << " dB under " << juce::String (d.plafond) << " dBTP";
    if (d.taux)
        reglages << ", converted to " << *d.taux << " Hz";
    if (d.doubleMono)
        reglages << ", a mono input measured as dual mono";
    if (d.automatique)
        reglages << ", Auto's settings first";
    for (const auto& [id, brut] : d.reglages)
        reglages << ", " << enTexte ({ id, brut });
    outils::ecrireDetail (reglages);
}

/** The refusal of a render whose input is one of its outputs (whatever path leads to it, even with
    --force: that is not an overwrite one can ask for), whose outputs are already there without
    --force, or whose names JUCE cannot reach; empty when none. */
juce::String refusEcritures (const Requete& un, bool force)
{
    for (const auto& f : { un.entree, un.sortie, un.rapport, un.image })
        if (f != juce::File() && ! estUtf8 (f.getFullPathName()))
            return lisible (f.getFullPathName()) + ": this form takes UTF-8 names only; a batch (-o DIR) renders any name";
    const auto entree = identite (un.entree.getFullPathName());
    juce::StringArray existants;
    for (const auto& f : { un.sortie, un.rapport, un.image })
    {
        if (f == juce::File())
            continue;
        if (entree && identite (f.getFullPathName()) == entree)
            return lisible (f.getFullPathName()) + " is the input: a render never writes over its input, not even with --force";
        if (existe (f.getFullPathName()))
            existants.add (lisible (f.getFullPathName()));
    }
    if (existants.isEmpty() || force)
        return {};
    return existants.joinIntoString (" and ") + (existants.size() > 1 ? " are" : " is") + " already there; --force writes over "
           + (existants.size() > 1 ? "them" : "it");
}

/** Renders the one file of a request that holds together, and tells the user what came of it:
    on a terminal, a bar; to a batch's parent, lines it reads (see variableSuivi); under -q,
    nothing but errors. */
int executerRequete (Requete un)
{
    const bool suivi = juce::SystemStats::getEnvironmentVariable (variableSuivi, {}).isNotEmpty();
    const bool parle = suivi || outils::parle();
    const bool terminal = ! suivi && parle && isatty (STDERR_FILENO) != 0;
    const juce::String prefixeLigne = suivi ? motLigne : "";

    if (un.automatique)
    {
        // What one click on Auto would set, applied before the values given on the line.
        Lecture lecture;
        if (auto r = lecture.ouvrir (un.entree, un.taux); r.failed())
            return echouer (r.getErrorMessage());
        const auto reponse = ecouterCommeLePlugin (lecture.commeSource(), lecture.getTaux(), lecture.getNbCanaux());
        // Auto's words are the plug-in's own, as its editor shows them.
        if (! reponse.applique)
            return echouer (un.entree.getFullPathName() + ": Auto sets nothing; the plug-in shows: " + reponse.message);
        std::vector<Reglage> reglages;
        for (const auto& [id, valeur] : reponse.reglages)
            poserReglage (reglages, { id, valeur });
        for (const auto& r : un.reglages)
            poserReglage (reglages, r);
        un.reglages = reglages;
        if (parle)
            std::cout << prefixeLigne << reponse.message << std::endl;
    }

    int dernier = -1;
    const auto progression = [&] (const char* etape, double f) {
        const int pourcent = (int) (f * 100.0);
        if (pourcent == dernier)
            return;
        dernier = pourcent;
        if (suivi)
            std::cout << motProgression << juce::String (f, 3) << ' ' << etape << std::endl;
        else if (terminal)
            afficherBarre (etape, f);
    };

    IssueMasterisation issue;
    const auto r = masteriser (un, issue, progression);
    if (terminal)
        std::cerr << std::endl;
    if (r.failed())
        return echouer (r.getErrorMessage());
    if (parle)
        for (const auto& ligne : issue.lignes)
            std::cout << prefixeLigne << ligne << std::endl;
    // A name may hold a line break, which the row quotes; the parent reads lines.
    if (suivi && un.rapport != juce::File())
        std::cout << motCsv << surUneLigne (ligneCsv (issue.rapport).trimEnd()) << std::endl;
    // What was written is what the file held, not what its header promised; a target the 8 dB
    // rule kept out of reach, or any other check of the verdict that fails, is not what was
    // asked either.
    if (issue.troncature || (issue.rapport.cible && ! issue.rapport.cible->atteinte) || issue.rapport.format.audessusPlafond
        || ! issue.rapport.verdict.conforme())
        return codeNonConforme;
    return codeReussi;
}

/** The request on the standard input, read to its end. */
juce::Result lireRequeteEntree (const outils::Commande& rendu, Requete& un)
{
    juce::MemoryBlock octets;
    char tampon[4096];
    for (;;)
    {
        const auto n = ::read (STDIN_FILENO, tampon, sizeof (tampon));
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return juce::Result::fail ("cannot read the request on standard input: " + juce::String (std::strerror (errno)));
        octets.append (tampon, (size_t) n);
        if (octets.getSize() > tailleMaxRequete)
            break; // too long to be one, as the reader says
    }
    if (auto r = lireRequete (octets, rendu, un); r.failed())
        return juce::Result::fail ("the request on standard input: " + r.getErrorMessage());
    return juce::Result::ok();
}

/** A batch's child: the request its parent wrote, which the parent checked; read strictly all
    the same, as any file. */
int executerRequeteDuLot (const ArgumentsLus& a)
{
    if (juce::SystemStats::getEnvironmentVariable (variableSuivi, {}).isEmpty())
        return refuser ("--request is how a batch hands a file to its child; render IN OUT, or IN... -o DIR");
    if (a.positionnels.size() != 1)
        return refuser ("--request takes one file, the request, which holds the files and settings");
    for (const auto& o : a.commande->options)
        if (juce::String (o.nom) != "request" && a.contient (o.nom))
            return refuser ("--request takes its settings from the request, not --" + juce::String (o.nom));
    Requete un;
    const auto r = a.positionnels[0] == "-" ? lireRequeteEntree (*a.commande, un)
                                            : lireRequete (juce::File::getCurrentWorkingDirectory().getChildFile (a.positionnels[0]), *a.commande, un);
    if (r.failed())
        return refuser (r.getErrorMessage());
    return executerRequete (std::move (un));
}
}

int commandeRendu (const ArgumentsLus& a)
{
    if (a.contient ("request"))
        return executerRequeteDuLot (a);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const bool lot = a.contient ("output");

    Requete un;
    juce::StringArray fichiers, donnes;
    for (const auto& p : a.positionnels)
        (p.contains ("=") ? donnes : fichiers).add (p);
    if (! lot && fichiers.size() != 2)
        return refuser ("render takes IN OUT with settings as id=value, or IN... -o DIR for a batch; got "
                        + pluriel (fichiers.size(), "file"));

    bool album = false;
    if (auto refus = depuisLaLigne (a, donnes, lot, un, album); refus.isNotEmpty())
        return refuser (refus);
    appliquerLivrable (a, lot ? juce::File() : cwd.getChildFile (fichiers[1]), un);
    for (const char* option : { "jobs", "resume", "recursive" })
        if (a.contient (option) && ! lot)
            return refuser ("--" + juce::String (option) + " is for a batch (-o DIR)");
    const bool force = a.contient ("force");

    direReglages (un);

    if (lot)
    {
        DemandeLot d;
        d.commune = un;
        d.album = album;
        d.regleAlbum = lireRegleAlbum (a.valeur ("album-rule")).value_or (RegleAlbum::integree);
        // Each file keeps its name in a batch: one whose container takes no such tags is refused
        // now, before any other is rendered (a folder's files are each refused by their render).
        if (un.etiquettesSonie)
            for (const auto& f : fichiers)
                if (const auto entree = cwd.getChildFile (f); ! entree.isDirectory())
                    if (const auto refus = refusSchema (*un.etiquettesSonie, entree); refus.isNotEmpty())
                        return refuser ("--tags " + juce::String (nomSchema (*un.etiquettesSonie)) + ": " + entree.getFileName() + ": " + refus);
        d.force = force;
        d.reprendre = a.contient ("resume");
        d.recursif = a.contient ("recursive");
        d.paralleles = a.contient ("jobs") ? a.entier ("jobs") : juce::SystemStats::getNumCpus();
        for (const auto& f : fichiers)
            d.entrees.add (cwd.getChildFile (f).getFullPathName());
        d.dossier = cwd.getChildFile (a.valeur ("output"));
        if (a.contient ("report"))
            d.dossierRapports = cwd.getChildFile (a.valeur ("report"));
        if (a.contient ("image"))
            d.dossierImages = cwd.getChildFile (a.valeur ("image"));
        outils::ecrireDetail (pluriel (d.entrees.size(), "file") + " into " + d.dossier.getFullPathName() + ", "
                              + juce::String (d.paralleles) + " at once");
        return afficherLot (d);
    }

    un.entree = cwd.getChildFile (fichiers[0]);
    un.sortie = cwd.getChildFile (fichiers[1]);
    if (auto r = verifierSortieAudio (un.sortie, { un.bits, std::nullopt, un.codec, un.debit }); r.failed())
        return refuser (r.getErrorMessage());
    if (un.etiquettesSonie)
        if (const auto refus = refusSchema (*un.etiquettesSonie, un.sortie); refus.isNotEmpty())
            return refuser ("--tags " + juce::String (nomSchema (*un.etiquettesSonie)) + ": " + un.sortie.getFileName() + ": " + refus);
    if (a.contient ("report"))
    {
        un.rapport = cwd.getChildFile (a.valeur ("report"));
        if (const auto refus = refusExtension (un.rapport, "--report", "JSON", ".json"); refus.isNotEmpty())
            return refuser (refus);
    }
    if (a.contient ("image"))
    {
        un.image = cwd.getChildFile (a.valeur ("image"));
        if (const auto refus = refusExtension (un.image, "--image", "a PNG", ".png"); refus.isNotEmpty())
            return refuser (refus);
    }
    if (auto refus = refusEcritures (un, force); refus.isNotEmpty())
        return refuser (refus);
    return executerRequete (std::move (un));
}
}
