#include "hote/masterisation/Masterisation.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Octets.h"
#include "hote/masterisation/AnalyseFichier.h"
#include "hote/masterisation/Cible.h"
#include "hote/masterisation/Etiquetage.h"
#include "hote/masterisation/Jugement.h"
#include "hote/masterisation/SimulationFichier.h"
#include "hote/rapport/CourbesMoteur.h"
#include "hote/rapport/ImageRapport.h"

#include "autoreglage/CompteurSonie.h"
#include "parametres/Definitions.h"

#include <cmath>

namespace hote
{
namespace
{
using namespace mirelda::autoreglage;

/** `x` to one decimal, as the float the module's Input and Ceiling have always been handed
    (the value written with one decimal and read back): the nearest tenth, ties to even as the
    decimal writing rounds them, then the float nearest that tenth. */
float enDixieme (double x)
{
    return (float) (std::nearbyint (x * 10.0) / 10.0);
}

/** The engine beside the module, over the same input with the same settings, for what only the
    engine knows: its own true-peak estimate, its overs and reductions. */
juce::Result chiffresDuMoteur (Lecture& lecture, float facteur, const Reglages& reglages, CourbesMoteur& courbes,
                               ChiffresMoteur& chiffres, const std::function<void (double)>& avance)
{
    lecture.rembobiner();
    float creteSortie = 0.0f, clip = 0.0f, limit = 0.0f;
    const auto s = simulerFlux (
        [&] (float* const* canaux, int n) {
            const int m = lecture.lire (canaux, n, facteur);
            if (avance)
                avance (lecture.getAvance());
            return m;
        },
        lecture.getTaux(), lecture.getNbCanaux(), reglages,
        [&] (const Tranche& t) {
            courbes.ajouter (t.debut, t.n, t.clipDb, t.limitDb);
            creteSortie = std::max (creteSortie, t.creteSortie);
            clip = std::max (clip, t.clipDb);
            limit = std::max (limit, t.limitDb);
        });
    if (auto r = lecture.getEchec(); r.failed())
        return r;
    chiffres.creteVraie = enDb (creteSortie);
    chiffres.depassements = s.depassements;
    chiffres.picsFantomes = s.picsFantomes;
    chiffres.clipMax = clip;
    chiffres.limitMax = limit;
    return juce::Result::ok();
}
}

juce::Result mesurerNiveaux (Lecture& lecture, ResultatsNiveaux& niveaux, const std::function<void (double)>& avance)
{
    lecture.rembobiner();
    MesureNiveaux mesure (lecture.getTaux(), lecture.getNbCanaux());
    constexpr int tailleBloc = 65536;
    juce::AudioBuffer<float> bloc (lecture.getNbCanaux(), tailleBloc);
    for (int n; (n = lecture.lire (bloc.getArrayOfWritePointers(), tailleBloc)) > 0;)
    {
        mesure.ajouter (bloc.getArrayOfReadPointers(), n);
        if (avance)
            avance (lecture.getAvance());
    }
    niveaux = mesure.resultats();
    return lecture.getEchec();
}

std::optional<double> gainVersNiveau (const Profil& profil, const ResultatsNiveaux& entree)
{
    using mirelda::autoreglage::gainMax, mirelda::autoreglage::gainMin;
    if (! std::isfinite (entree.rms))
        return std::nullopt;
    return std::clamp (auDixieme (profil.cible - entree.rms), gainMin, gainMax);
}

Reglages reglagesDesSimulations (const std::vector<Reglage>& reglages, double plafond)
{
    auto r = reglagesAuto (0.0);
    r.plafond = (float) plafond;
    for (const auto& [id, brut] : reglages)
    {
        const float v = definitionParametre (id.toStdString())->legale (brut);
        if (id == ids::caractere)
            r.caractere = v;
        else if (id == ids::douceur)
            r.douceur = v;
    }
    return r;
}

juce::Result masteriser (const Requete& demande, IssueMasterisation& issue,
                         const std::function<void (const char*, double)>& progression)
{
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    const auto etape = [&] (const char* nom) {
        return [&progression, nom] (double f) {
            if (progression)
                progression (nom, f);
        };
    };

    // Converted, when asked, before everything that reads it: the measures, the engine's runs
    // and the render all see the samples at the rate delivered.
    Lecture fichier;
    if (auto r = fichier.ouvrir (demande.entree, demande.taux); r.failed())
        return r;
    const double taux = fichier.getTaux();
    const int nbCanaux = fichier.getNbCanaux();
    const bool deuxFois = compteDouble (nbCanaux, demande.doubleMono);

    OptionsPassage options;
    options.tailleBloc = demande.tailleBloc;
    options.bits = demande.bits;
    options.dither = demande.dither;
    options.codec = demande.codec;
    options.debit = demande.debit;
    options.reglages = demande.reglages;
    std::optional<Decision> decision;
    double gainHote = 0.0;
    // A profile whose level is an RMS: the gain that takes the file's RMS there, which holds as
    // long as the limiter does not take down more than its peaks.
    const auto* profil = trouverProfil (demande.profil);
    std::optional<double> gainNiveau;
    if (profil != nullptr && profil->mesure == MesureCible::rms && ! demande.gain && ! demande.visee)
    {
        ResultatsNiveaux niveaux;
        if (auto r = mesurerNiveaux (fichier, niveaux, etape ("analysing")); r.failed())
            return r;
        gainNiveau = gainVersNiveau (*profil, niveaux);
        if (! gainNiveau)
            return juce::Result::fail (lisible (demande.entree.getFullPathName()) + ": no level to bring to " + juce::String (profil->cible, 1)
                                       + " dB RMS: it is silent");
        issue.lignes.add ("gain " + juce::String (*gainNiveau > 0.0 ? "+" : "") + juce::String (*gainNiveau, 1) + " dB: "
                          + juce::String (niveaux.rms, 1) + " dB RMS to " + juce::String (profil->cible, 1) + " dB RMS");
    }
    if (demande.visee || demande.gain || gainNiveau)
    {
        const double plafond = demande.plafond;
        double gain = demande.gain.value_or (gainNiveau.value_or (0.0));
        if (! demande.gain && ! gainNiveau)
        {
            SimulationFichier simulation;
            simulation.ouvrir (fichier, reglagesDesSimulations (options.reglages, plafond), demande.doubleMono);
            simulation.surAvance = etape ("analysing");
            const auto sonie = integrer (simulation.blocsEntree());
            if (auto r = simulation.getEchec(); r.failed())
                return r;
            if (! sonie.valide)
                return juce::Result::fail (pourquoiSansSonie (demande.entree, simulation.getLongueurLue(), taux));
            decision = decider (
                sonie.lufs, [&] (double g) { return simulation.simuler (g); }, *demande.visee);
            if (auto r = simulation.getEchec(); r.failed())
                return r;
            gain = decision->gain;
        }
        const auto partage = repartir (gain);
        poserReglage (options.reglages, { ids::entree, enDixieme (partage.entree) });
        poserReglage (options.reglages, { ids::plafond, enDixieme (plafond) });
        options.facteurHote = partage.facteurHote;
        gainHote = partage.gainHoteDb;
    }

    // The audio, the report and the picture take their names together, once all are complete:
    // a render that fails leaves none of them.
    Transaction transaction;
    options.transaction = &transaction;
    const bool rendreCompte = demande.rapport != juce::File() || demande.image != juce::File();
    // The pictures' time axis: what the file holds, which a header may overstate; the report's
    // figures need no length beforehand.
    const auto longueur = demande.image != juce::File() ? fichier.compter() : fichier.getLongueur();
    if (auto r = fichier.getEchec(); r.failed())
        return r;
    const int colonnes = colonnesImage();
    // The input's figures, and the output's but its loudness, are the report's and the picture's only.
    std::optional<Releves> mesuresEntree, mesuresSortie;
    CompteurSonie sonieEntree (taux, nbCanaux), sonieSortie (taux, nbCanaux);
    Reglages appliques;
    int latence = 0;
    options.surDepart = [&] (int l, const Reglages& r) {
        latence = l;
        appliques = r;
    };
    // The output's are the verdict's too, which every render has.
    mesuresSortie.emplace (taux, nbCanaux, longueur, colonnes, demande.doubleMono);
    MesureNiveaux niveauxSortie (taux, nbCanaux);
    if (rendreCompte)
    {
        mesuresEntree.emplace (taux, nbCanaux, longueur, colonnes, demande.doubleMono);
        options.surEntree = [&] (const float* const* canaux, int, int n) {
            mesuresEntree->ajouter (canaux, n);
            sonieEntree.ajouter (canaux, n);
        };
    }
    // The output's figures are those of the file as written: decoded back once complete, after
    // dither and encoding, before it takes its name. For a lossless file these are the samples
    // handed to it; a lossy codec's are its own, peaks over the ceiling included.
    // The verdict's true peak is read through the engine's own oversampler, run over the file as
    // written: it agrees with the ideal reconstruction to a hundredth of a dB, where the BS.1770
    // meter of the report's figures over-reads dense, limited audio by up to 0.3 dB.
    double creteEcrite = ResultatsReleves::rien;
    options.surEcrit = [&] (const juce::File& temporaire) {
        Lecture relue;
        if (auto r = relue.ouvrir (temporaire); r.failed())
            return r;
        const auto passage = simulerFlux (
            [&] (float* const* canaux, int n) {
                const int m = relue.lire (canaux, n);
                if (m > 0)
                {
                    mesuresSortie->ajouter (canaux, m);
                    niveauxSortie.ajouter (canaux, m);
                    sonieSortie.ajouter (canaux, m);
                }
                return m;
            },
            relue.getTaux(), relue.getNbCanaux(), Reglages {});
        creteEcrite = std::isfinite (passage.crete) ? passage.crete : ResultatsReleves::rien;
        return relue.getEchec();
    };
    // The input's tags go onto the output once its audio is complete and before it has its name,
    // so that a tag that cannot be written fails the render and leaves nothing; with none to
    // carry, the output is still cleared of any its writer put there.
    const auto etiquettes = demande.sansEtiquettes ? Etiquettes {} : lireEtiquettes (demande.entree);
    BilanEtiquettes bilanEtiquettes;
    // The format the output is written in, as the writer resolves it: for the bext chunk's
    // coding history now, and for the report once written (with the bit rate the rate brought
    // down, as written).
    auto formatEcrit = formatSortie (demande.sortie, { demande.bits, fichier.getBitsEntiers(), demande.codec, demande.debit });
    if (formatEcrit)
        refusTaux (*formatEcrit, (int) taux);
    options.metadonnees = clesBext (etiquettes, ligneHistorique (taux, formatEcrit && formatEcrit->bits > 0 ? formatEcrit->bits : 32, nbCanaux));
    options.surAudioComplet = [&] (const juce::File& temporaire) {
        if (auto r = ecrireEtiquettes (temporaire, demande.sortie, etiquettes, bilanEtiquettes); r.failed() || ! demande.etiquettesSonie)
            return r;
        // The loudness tags are the file's as written, decoded back as a player will, by the
        // same measure as the tag command's. An album's go on once the whole album is written.
        MesureFichier mesure;
        if (auto r = mesurerPourEtiquettes (temporaire, demande.sortie, demande.doubleMono, mesure); r.failed())
            return r;
        return poserEtiquettesSonie (temporaire, demande.sortie, { *demande.etiquettesSonie, mesure.sonie, std::nullopt }, bilanEtiquettes);
    };
    if (auto r = passerDansLeModule (demande.module, fichier, demande.sortie, options, etape ("rendering")); r.failed())
        return r;
    const auto lus = fichier.getPosition();
    if (const auto& t = fichier.getTroncature())
    {
        issue.troncature = *t;
        issue.lignes.add (demande.entree.getFileName() + " is " + decrire (*t, taux) + ": rendered as far as it goes");
    }

    // The loudness the target is judged on: the plug-in's own meter, exact, over the output written.
    const auto atteinte = sonieMesuree (sonieSortie, deuxFois);
    if (decision)
    {
        decision->sortie.sonie = atteinte.lufs;
        issue.lignes.insert (0, bilanCible (*decision, *demande.visee));
    }

    auto& rapport = issue.rapport;
    rapport.entree = demande.entree;
    rapport.sortie = demande.sortie;
    rapport.reglages = { appliques, gainHote };
    if (decision)
        rapport.cible = ResultatCible { demande.visee->cible, demande.visee->plafond, cibleAtteinte (atteinte.lufs, demande.visee->cible),
                                        issue.lignes[0] };
    else if (demande.album && demande.visee && demande.gain)
    {
        // A file of an album is judged with its album: the gain is the album's, and so is the target.
        rapport.cible = ResultatCible { demande.visee->cible, demande.visee->plafond, cibleAtteinte (demande.album->sonie, demande.visee->cible),
                                        demande.album->ligne };
        rapport.album = ResultatAlbum { nomRegleAlbum (demande.album->regle), *demande.gain, demande.album->sonie };
    }
    rapport.latence = latence;
    rapport.duree = (double) lus / taux;
    rapport.troncature = issue.troncature;
    rapport.taux = taux;
    rapport.tauxEntree = fichier.getTauxFichier();
    rapport.regleSonie = regleSonie (nbCanaux, demande.doubleMono);
    rapport.nbCanaux = nbCanaux;
    rapport.etiquettes = bilanEtiquettes;
    if (const auto& format = formatEcrit)
    {
        rapport.format = { format->conteneur, format->codec, format->debitEnMots, format->bits,
                           format->entiers() ? juce::String (nomDither (demande.dither)) : juce::String() };
        // A lossy codec's peaks are its own, over what the limiter held: said, not hidden.
        const double crete = mesuresSortie ? mesuresSortie->resultats().creteVraie : ResultatsReleves::rien;
        rapport.format.audessusPlafond = crete > (double) appliques.plafond + 0.005 && ! appliques.delta;
        if (rapport.format.audessusPlafond)
            issue.lignes.add (demande.sortie.getFileName() + " peaks at " + juce::String (crete, 2) + " dBTP as decoded, over the ceiling of "
                              + juce::String (appliques.plafond, 1) + " dBTP: the " + format->codec + " encoder's own peaks");
    }

    // The verdict, on the file as written; a file cut short is not what was asked either.
    FichierJuge juge { atteinte.valide ? atteinte.lufs : ResultatsReleves::rien, creteEcrite, niveauxSortie.resultats(), formatEcrit, taux };
    rapport.verdict = juger (demande, juge);
    rapport.apercus = demande.codecsApercu;
    if (issue.troncature)
    {
        Controle entier;
        entier.nom = "input";
        entier.texte = decrire (*issue.troncature, taux);
        entier.accepte = "the whole of it";
        rapport.verdict.controles.push_back (entier);
    }
    if (! rapport.verdict.controles.empty())
        issue.lignes.add (rapport.verdict.ligne());
    if (! rendreCompte)
        return transaction.valider();

    CourbesMoteur courbes (longueur, colonnes);
    if (auto r = chiffresDuMoteur (fichier, options.facteurHote, appliques, courbes, rapport.moteur, etape ("measuring")); r.failed())
        return r;
    rapport.mesuresEntree = mesuresEntree->resultats();
    rapport.mesuresSortie = mesuresSortie->resultats();
    rapport.mesuresEntree.integree = sonieMesuree (sonieEntree, deuxFois).lufs;
    rapport.mesuresSortie.integree = atteinte.lufs;
    rapport.secondesCalcul = (juce::Time::getMillisecondCounterHiRes() - debut) / 1000.0;

    if (demande.rapport != juce::File())
        if (auto r = ecrireTexte (demande.rapport, enJson (rapport), &transaction); r.failed())
            return r;
    if (demande.image != juce::File())
    {
        DonneesImage donnees;
        donnees.nom = demande.entree.getFileName();
        donnees.entree = &*mesuresEntree;
        donnees.sortie = &*mesuresSortie;
        donnees.moteur = &courbes;
        donnees.chiffresEntree = rapport.mesuresEntree;
        donnees.chiffresSortie = rapport.mesuresSortie;
        if (demande.visee)
            donnees.cible = demande.visee->cible;
        donnees.plafond = appliques.plafond;
        if (auto r = dessinerRapport (donnees, demande.image, &transaction); r.failed())
            return r;
    }
    return transaction.valider();
}
}
