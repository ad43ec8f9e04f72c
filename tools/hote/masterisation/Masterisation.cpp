#include "hote/masterisation/Masterisation.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Octets.h"
#include "hote/masterisation/AnalyseFichier.h"
#include "hote/masterisation/Cible.h"
#include "hote/masterisation/Etiquetage.h"
#include "hote/masterisation/Jugement.h"
#include "hote/masterisation/PlafondCodec.h"
#include "hote/rapport/CreteIdeale.h"
#include "hote/masterisation/SimulationFichier.h"
#include "hote/rapport/CourbesMoteur.h"
#include "hote/rapport/ImageRapport.h"

#include "autoreglage/CompteurSonie.h"
#include "parametres/Definitions.h"

#include <cmath>
#include <memory>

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
    // What the render is held to as decoded: a lossy output's own decoding, a lossless one's
    // preview codecs. The request's texts were checked with the command line; a batch's child
    // reads them again.
    std::vector<CodecApercu> apercus;
    for (const auto& texte : demande.codecsApercu)
        if (auto r = lireCodecApercu (texte, apercus.emplace_back()); r.failed())
            return r;
    // The format the output is written in, as the writer resolves it: for the bext chunk's
    // coding history now, and for the report once written (with the bit rate the rate brought
    // down, as written).
    auto formatEcrit = formatSortie (demande.sortie, { demande.bits, fichier.getBitsEntiers(), demande.codec, demande.debit });
    if (formatEcrit)
        refusTaux (*formatEcrit, (int) taux);
    const bool auDecode = formatEcrit && (formatEcrit->avecPerte || ! apercus.empty());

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
    std::optional<Decision> decision;
    double gainHote = 0.0;
    // The limiter's ceiling, lowered pass after pass while the decoding peaks over the one asked.
    double plafond = demande.plafond;
    bool abaisse = false;
    // The codec's own loudness offset, the decoded output's less the engine's figure at the gain
    // chosen, as the last pass measured it: the next aims that much off the target, so that the
    // decoded file lands on it. A lowered ceiling is met by the gain chosen anew under it.
    double decalageCodec = 0.0;
    const auto choisirGain = [&]() -> juce::Result {
        if (! demande.visee && ! demande.gain && ! gainNiveau)
        {
            if (abaisse) // no target: the ceiling is the settings', lowered as they are
                poserReglage (options.reglages, { ids::plafond, enDixieme (plafond) });
            return juce::Result::ok();
        }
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
            auto visee = *demande.visee;
            visee.plafond = plafond;
            visee.cible -= decalageCodec;
            decision = decider (
                sonie.lufs, [&] (double g) { return simulation.simuler (g); }, visee);
            if (auto r = simulation.getEchec(); r.failed())
                return r;
            gain = decision->gain;
        }
        const auto partage = repartir (gain);
        poserReglage (options.reglages, { ids::entree, enDixieme (partage.entree) });
        poserReglage (options.reglages, { ids::plafond, enDixieme (plafond) });
        options.facteurHote = partage.facteurHote;
        gainHote = partage.gainHoteDb;
        return juce::Result::ok();
    };

    // The audio, the report and the picture take their names together, once all are complete:
    // a render that fails leaves none of them, and a pass over its ceiling is dropped with its
    // temporary.
    std::unique_ptr<Transaction> transaction;
    const bool rendreCompte = demande.rapport != juce::File() || demande.image != juce::File();
    // The pictures' time axis: what the file holds, which a header may overstate; the report's
    // figures need no length beforehand.
    const auto longueur = demande.image != juce::File() ? fichier.compter() : fichier.getLongueur();
    if (auto r = fichier.getEchec(); r.failed())
        return r;
    const int colonnes = colonnesImage();
    // The input's figures, and the output's but its loudness, are the report's and the picture's
    // only; all are the last pass's.
    std::optional<Releves> mesuresEntree, mesuresSortie;
    std::optional<CompteurSonie> sonieEntree, sonieSortie;
    // The plain levels of the output as written, which the verdict of a profile such as ACX's
    // judges; every render has a verdict.
    std::optional<MesureNiveaux> niveauxSortie;
    Reglages appliques;
    int latence = 0;
    options.surDepart = [&] (int l, const Reglages& r) {
        latence = l;
        appliques = r;
    };
    if (rendreCompte)
        options.surEntree = [&] (const float* const* canaux, int, int n) {
            mesuresEntree->ajouter (canaux, n);
            sonieEntree->ajouter (canaux, n);
        };
    // The output's figures are those of the file as written: decoded back once complete, after
    // dither and encoding, before it takes its name. For a lossless file these are the samples
    // handed to it; a lossy codec's are its own, peaks over the ceiling included, and these are
    // measured by the ideal reconstruction, as the judge measures a file: the verdict's true peak
    // for every output, a lossy one's held to the ceiling by the passes below. A lossless file's
    // preview codecs encode and decode it there.
    PasseCodec passe;
    options.surEcrit = [&] (const juce::File& temporaire) {
        Lecture relue;
        if (auto r = relue.ouvrir (temporaire); r.failed())
            return r;
        CreteIdeale ideale (relue.getNbCanaux(), (int) std::lround (bordCreteIdealeSecondes * relue.getTaux()));
        constexpr int tailleRelecture = 65536;
        juce::AudioBuffer<float> bloc (relue.getNbCanaux(), tailleRelecture);
        for (int n; (n = relue.lire (bloc.getArrayOfWritePointers(), tailleRelecture)) > 0;)
        {
            if (mesuresSortie)
                mesuresSortie->ajouter (bloc.getArrayOfReadPointers(), n);
            sonieSortie->ajouter (bloc.getArrayOfReadPointers(), n);
            niveauxSortie->ajouter (bloc.getArrayOfReadPointers(), n);
            ideale.ajouter (bloc.getArrayOfReadPointers(), n);
        }
        if (auto r = relue.getEchec(); r.failed())
            return r;
        passe.crete = ideale.finirDb();
        passe.clipsEchantillons = ideale.getClipsEchantillons();
        passe.clipsInterEchantillons = ideale.getClipsInterEchantillons();
        for (const auto& codec : apercus)
        {
            MesureDecodee mesure;
            if (auto r = mesurerApercu (temporaire, codec, deuxFois, mesure); r.failed())
                return r;
            passe.apercus.push_back ({ codec.texte, mesure.crete, mesure.sonie, mesure.clipsEchantillons, mesure.clipsInterEchantillons });
        }
        return juce::Result::ok();
    };
    // The input's tags go onto the output once its audio is complete and before it has its name,
    // so that a tag that cannot be written fails the render and leaves nothing; with none to
    // carry, the output is still cleared of any its writer put there.
    const auto etiquettes = demande.sansEtiquettes ? Etiquettes {} : lireEtiquettes (demande.entree);
    BilanEtiquettes bilanEtiquettes;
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

    // Each pass renders the whole file; the first is the render any output gets, the others
    // only while the decoding peaks over the ceiling asked (or, the ceiling held, lands off the
    // loudness target by more than its tolerance where the gain is free to correct it), each
    // under a ceiling lowered by the last one's overshoot. The file written is the first pass
    // that holds, else the last.
    std::vector<PasseCodec> passes;
    std::vector<EssaiCodec> essais;
    double plafondVise = demande.plafond;
    bool tient = true, auPlancher = false;
    for (int n = 1;; ++n)
    {
        if (auto r = choisirGain(); r.failed())
            return r;
        transaction.reset();
        transaction = std::make_unique<Transaction>();
        options.transaction = transaction.get();
        if (rendreCompte)
        {
            mesuresEntree.emplace (taux, nbCanaux, longueur, colonnes, demande.doubleMono);
            mesuresSortie.emplace (taux, nbCanaux, longueur, colonnes, demande.doubleMono);
            sonieEntree.emplace (taux, nbCanaux);
        }
        sonieSortie.emplace (taux, nbCanaux);
        niveauxSortie.emplace (taux, nbCanaux);
        bilanEtiquettes = {};
        passe = {};
        if (auto r = passerDansLeModule (demande.module, fichier, demande.sortie, options, etape ("rendering")); r.failed())
            return r;
        if (! auDecode || appliques.delta)
            break;

        if (n == 1 && ! demande.visee && ! demande.gain)
            plafondVise = appliques.plafond; // the settings' own ceiling is the one to hold
        passe.plafond = appliques.plafond;
        passe.sonie = sonieMesuree (*sonieSortie, deuxFois).lufs;
        passes.push_back (passe);
        double pire = passe.crete;
        for (const auto& a : passe.apercus)
            pire = std::max (pire, a.crete);
        essais.push_back ({ appliques.plafond, pire });
        tient = ! (pire > plafondVise);
        const bool sonieLibre = decision && ! decision->limite;
        const bool surCible = ! sonieLibre || cibleAtteinte (passe.sonie, demande.visee->cible);
        if ((tient && surCible) || n == passesCodecMax)
            break;
        if (! tient)
        {
            // The limiter's ceiling goes no lower than its range: there another pass would
            // render the same file again.
            const double suivant = std::max (plafondSuivant (essais, plafondVise), (double) definitionParametre (ids::plafond)->debut);
            auPlancher = suivant >= appliques.plafond - 0.05;
            if (auPlancher)
                break;
            plafond = suivant;
            abaisse = true;
        }
        if (sonieLibre)
            decalageCodec = passe.sonie - decision->sortie.sonie;
    }
    const auto lus = fichier.getPosition();
    if (const auto& t = fichier.getTroncature())
    {
        issue.troncature = *t;
        issue.lignes.add (demande.entree.getFileName() + " is " + decrire (*t, taux) + ": rendered as far as it goes");
    }

    // The loudness the target is judged on: the plug-in's own meter, exact, over the output written.
    const auto atteinte = sonieMesuree (*sonieSortie, deuxFois);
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
        // A lossy codec's peaks are its own, over what the limiter held: the passes above hold
        // them under the ceiling; one that could not is said, never passed over.
        rapport.passesCodec = passes;
        if (! passes.empty())
        {
            const auto& p = passes.back();
            auto pire = juce::String (p.crete, 2) + " dBTP as decoded";
            double crete = p.crete;
            for (const auto& a : p.apercus)
                if (a.crete > crete)
                {
                    crete = a.crete;
                    pire = juce::String (a.crete, 2) + " dBTP through " + a.codec;
                }
            const auto enPasses = juce::String (passes.size()) + (passes.size() == 1 ? " pass" : " passes");
            rapport.format.audessusPlafond = ! tient;
            if (! tient)
                // First, as the reason a batch gives for a file that does not conform.
                issue.lignes.insert (0, demande.sortie.getFileName() + " peaks at " + pire + " after " + enPasses + ", over the ceiling of "
                                            + juce::String (plafondVise, 1) + " dBTP: it does not hold its ceiling"
                                            + (auPlancher ? ", with the limiter's at its lowest, " + juce::String (p.plafond, 1) + " dBTP" : juce::String()));
            else if (passes.size() > 1)
                issue.lignes.add (demande.sortie.getFileName() + " holds " + juce::String (plafondVise, 1) + " dBTP (" + pire
                                  + ") with the limiter at " + juce::String (p.plafond, 1) + " dBTP, after " + enPasses);
        }
    }
    // The verdict, on the file as written; a file cut short is not what was asked either.
    FichierJuge juge { atteinte.valide ? atteinte.lufs : ResultatsReleves::rien, passe.crete, niveauxSortie->resultats(), formatEcrit, taux, passe.apercus };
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
        return transaction->valider();

    CourbesMoteur courbes (longueur, colonnes);
    if (auto r = chiffresDuMoteur (fichier, options.facteurHote, appliques, courbes, rapport.moteur, etape ("measuring")); r.failed())
        return r;
    rapport.mesuresEntree = mesuresEntree->resultats();
    rapport.mesuresSortie = mesuresSortie->resultats();
    rapport.mesuresEntree.integree = sonieMesuree (*sonieEntree, deuxFois).lufs;
    rapport.mesuresSortie.integree = atteinte.lufs;
    rapport.secondesCalcul = (juce::Time::getMillisecondCounterHiRes() - debut) / 1000.0;

    if (demande.rapport != juce::File())
        if (auto r = ecrireTexte (demande.rapport, enJson (rapport), transaction.get()); r.failed())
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
        if (auto r = dessinerRapport (donnees, demande.image, transaction.get()); r.failed())
            return r;
    }
    return transaction->valider();
}
}
