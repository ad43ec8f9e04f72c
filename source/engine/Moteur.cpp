#include "engine/Moteur.h"

#include "engine/EchantillonFini.h"
#include "engine/Ecreteur.h"
#include "engine/FiltresEnBloc.h"

#include <algorithm>
#include <cmath>

Moteur::Moteur() = default;
Moteur::~Moteur() = default;

bool Moteur::estPrepare() const noexcept { return surechantillonneur != nullptr; }
int Moteur::getTailleBlocMax() const noexcept { return tailleBlocMax; }
int Moteur::getNbCanaux() const noexcept { return nbCanaux; }
double Moteur::getTauxEchantillonnage() const noexcept { return tauxEchantillonnage; }

void Moteur::preparer (double taux, int tailleBloc, int canaux)
{
    const double sr = taux > 0.0 ? taux : 48000.0;
    tauxEchantillonnage = sr;
    nbCanaux = std::clamp (canaux, 1, 2);
    tailleBlocMax = std::max (tailleBloc, 32);

    // Enough oversampling to see peaks between samples, without going far above 400 kHz.
    const int etages = sr <= 50000.0 ? 3 : sr <= 100000.0 ? 2 : sr <= 200000.0 ? 1 : 0;
    nbEtages.store (etages, std::memory_order_relaxed);

    surechantillonneur = std::make_unique<Surechantillonneur> (nbCanaux, etages);
    surechantillonneur->initProcessing (tailleBlocMax);

    // The oversampler's fractional latency is completed to whole samples by the output filter.
    const double latenceFiltres = surechantillonneur->getLatencyInSamples();
    latenceSurech = (int32_t) std::floor (latenceFiltres);
    phaseSurech = (int32_t) std::lround ((latenceFiltres - std::floor (latenceFiltres)) * 16.0);
    if (phaseSurech == 16)
    {
        phaseSurech = 0;
        ++latenceSurech;
    }

    tamponTravail.setSize (nbCanaux, tailleBlocMax);
    tamponSec.setSize (nbCanaux, tailleBlocMax);
    cretesEchantillon.resize ((size_t) tailleBlocMax);

    TableInterpolation::remplir (tableInterp);
    TableInterpolation::inverser (tableInterp, tableInverse);
    normeMax = TableInterpolation::normeMaximale (tableInterp);
    // The phase just before phase 0 reads one sample further back than the taps reach.
    for (auto& h : histoDetecteur)
        h.preparer (TableInterpolation::nbPrises, tailleBlocMax);
    estimateur.preparer (tableInverse, tailleBlocMax);
    evalComplete = 0;

    anticipation = std::max (8, (int32_t) std::lround (0.0015 * sr));
    fenetreMin = anticipation + 5;
    retardClip = anticipation + TableInterpolation::centre + 1;
    for (auto& ligne : ligneClip)
        ligne.assign ((size_t) retardClip + 1, 0.0f);
    for (auto& h : histoSortie)
        h.preparer (TableInterpolation::nbPrises - 1, tailleBlocMax);
    sortieFiltree.assign ((size_t) (tailleBlocMax + FiltresEnBloc::tuileMax), 0.0f);
    ligneCrete.assign ((size_t) anticipation + 2, 0.0f);

    const int32_t total = retardClip + TableInterpolation::centre + latenceSurech;
    latence.store (total, std::memory_order_relaxed);
    tailleLigneSec = total + 1;
    for (auto& ligne : ligneSec)
        ligne.assign ((size_t) tailleLigneSec, 0.0f);

    minimum.preparer (fenetreMin);
    moyenne.preparer (anticipation);

    suiviGain.preparer (sr);
    compteur = 0;

    gainEntreePrec = plafondPrec = seuilPrec = genouPrec = -1.0f;
    depassements.preparer (sr);
}

void Moteur::traiter (float* const* canaux, int c, int n, const Reglages& r) noexcept
{
    if (surechantillonneur == nullptr)
        return;

    const Cibles cibles = Ecreteur::calculerCibles (r);

    // Ramps start from their own targets after a preparation; switching the clipper on or off
    // takes effect at once rather than sweeping the threshold from or to nothing.
    if (gainEntreePrec < 0.0f)
        gainEntreePrec = cibles.gainEntree;
    if (plafondPrec < 0.0f)
        plafondPrec = cibles.gainPlafond;
    if (seuilPrec < 0.0f || (seuilPrec > 0.0f) != (cibles.seuil > 0.0f))
    {
        seuilPrec = cibles.seuil;
        genouPrec = cibles.genou;
    }

    const float ratioClip = ecreter (canaux, c, n, cibles);
    const BilanLimiteur bilan = limiter (canaux, c, n, cibles.gainPlafond, r.delta);
    plafondPrec = cibles.gainPlafond;

    float creteEntree = 0.0f;
    for (int i = 0; i < n; ++i)
        creteEntree = std::max (creteEntree, cretesEchantillon[(size_t) i]);

    Mesures::eleverAu (mesures.creteEntree, creteEntree);
    Mesures::eleverAu (mesures.creteSortie, bilan.creteSortie);
    Mesures::eleverAu (mesures.clipDb, ratioClip > 1.0f ? 20.0f * std::log10 (ratioClip) : 0.0f);
    Mesures::eleverAu (mesures.limitDb, -20.0f * std::log10 (std::max (1e-6f, bilan.gainMinimal)));
}

float Moteur::ecreter (float* const* canaux, int c, int n, const Cibles& cibles) noexcept
{
    for (int k = 0; k < c; ++k)
    {
        const float* entree = canaux[k];
        float* travail = tamponTravail.getWritePointer (k);
        float* sec = tamponSec.getWritePointer (k);
        for (int i = 0; i < n; ++i)
        {
            const float g = gainEntreePrec + (cibles.gainEntree - gainEntreePrec) * (float) (i + 1) / (float) n;
            travail[i] = sec[i] = echantillonFini (entree[i]) * g;
        }
    }
    gainEntreePrec = cibles.gainEntree;

    std::fill (cretesEchantillon.begin(), cretesEchantillon.begin() + n, 0.0f);
    float ratio = 0.0f;

    if (c > 0 && n > 0)
    {
        float* const* travail = tamponTravail.getArrayOfWritePointers();
        float* const* surech = surechantillonneur->processSamplesUp (travail, c, n);
        const int etages = nbEtages.load (std::memory_order_relaxed);
        const int nSurech = n << etages;

        // Both channels restart the ramps from the same values, so they see the same
        // thresholds at the same index.
        for (int k = 0; k < c; ++k)
            ratio = std::max (ratio, Ecreteur::ecreterCanal (surech[k], nSurech, etages,
                                                             seuilPrec, genouPrec, cibles.seuil, cibles.genou,
                                                             cretesEchantillon.data()));

        surechantillonneur->processSamplesDown (travail, c, n);
    }

    seuilPrec = cibles.seuil;
    genouPrec = cibles.genou;
    return ratio;
}

namespace
{
/** The slot after `emplacement` in a ring of `taille` slots. */
inline int32_t suivant (int32_t emplacement, int32_t taille) noexcept
{
    return emplacement + 1 == taille ? 0 : emplacement + 1;
}
} // namespace

Moteur::BilanLimiteur Moteur::limiter (float* const* canaux, int c, int n, float gainPlafond, bool delta) noexcept
{
    using TableInterpolation::centre;
    using TableInterpolation::nbPrises;

    BilanLimiteur bilan;
    const int32_t tailleLigneClip = retardClip + 1;
    const int32_t tailleLigneCrete = anticipation + 2;
    // The ceiling in force at sample i: it moves from the previous call's value to the new one.
    const auto plafondA = [&] (int i) { return plafondPrec + (gainPlafond - plafondPrec) * (float) (i + 1) / (float) n; };
    // The limiter aims about 0.03 dB under the ceiling.
    const auto viseeA = [&] (int i) { return 0.99655f * plafondA (i); };
    // Below this level no interpolated value can reach half the aim: the plain sample is
    // estimate enough until a loud sample has crossed the whole window.
    const auto assezFort = [&] (float x, float w) { return std::abs (x) * normeMax > 0.5f * w; };

    // Ring slots of the current sample, found once per call and then moved by one per sample:
    // the slot after each is the one written a whole ring ago, the delayed value read back.
    int32_t emplacementSec = (int32_t) (compteur % tailleLigneSec);
    int32_t emplacementClip = (int32_t) (compteur % tailleLigneClip);
    int32_t emplacementCrete = (int32_t) (compteur % tailleLigneCrete);
    // The dry sample that entered the oversampler with the current clipped one (none before
    // the oversampler's whole latency has passed).
    int32_t emplacementEntree = (int32_t) ((compteur + tailleLigneSec - latenceSurech) % tailleLigneSec);

    for (int k = 0; k < c; ++k)
        std::copy_n (tamponTravail.getReadPointer (k), n, histoDetecteur[(size_t) k].bloc());

    // The true peaks of the whole block, if any sample of it gets the full estimate (see below).
    std::array<const float*, 2> cretesVraies {}; // per channel, set when evaluated
    bool evaluer = evalComplete > 0;
    for (int i = 0; i < n && ! evaluer; ++i)
        for (int k = 0; k < c; ++k)
            evaluer = evaluer || assezFort (tamponTravail.getSample (k, i), viseeA (i));
    if (evaluer)
        for (int k = 0; k < c; ++k)
            cretesVraies[(size_t) k] = estimateur.estimer (k, histoDetecteur[(size_t) k].bloc(), n);

    // Each sample's gain, and the gained clipped sample it meets, into the output filter's input.
    for (int i = 0; i < n; ++i)
    {
        const int64_t u = compteur;
        const float v = plafondA (i);
        const float w = viseeA (i);

        float crete = 0.0f;
        for (int k = 0; k < c; ++k)
        {
            ligneSec[(size_t) k][(size_t) emplacementSec] = tamponSec.getSample (k, i);

            const float x = tamponTravail.getSample (k, i);
            crete = std::max (crete, std::abs (histoDetecteur[(size_t) k].bloc()[i - centre]));
            if (assezFort (x, w))
                evalComplete = nbPrises;
            ligneClip[(size_t) k][(size_t) emplacementClip] = x;
        }

        if (evalComplete > 0)
        {
            --evalComplete;
            crete = 0.0f;
            for (int k = 0; k < c; ++k)
                crete = std::max (crete, cretesVraies[(size_t) k][i]);
        }

        const float requis = crete > w ? w / crete : 1.0f;
        const float gain = suiviGain.suivre (moyenne.ajouter (minimum.ajouter (u, requis)));

        bilan.gainMinimal = std::min (bilan.gainMinimal, gain);
        // The estimate stored D + 1 samples ago belongs to the clipped sample this gain meets.
        const int32_t emplacementCreteAncien = suivant (emplacementCrete, tailleLigneCrete);
        const float creteAlignee = ligneCrete[(size_t) emplacementCreteAncien];
        ligneCrete[(size_t) emplacementCrete] = crete;
        bilan.creteSortie = std::max (bilan.creteSortie, creteAlignee * gain);

        // With delta on, the caller's buffer holds the dry signal delayed by the whole latency
        // until the output below takes it back.
        const int32_t emplacementClipAncien = suivant (emplacementClip, tailleLigneClip);
        const int32_t emplacementSecAncien = suivant (emplacementSec, tailleLigneSec);
        for (int k = 0; k < c; ++k)
        {
            histoSortie[(size_t) k].bloc()[i] = gain * ligneClip[(size_t) k][(size_t) emplacementClipAncien];
            if (delta)
                canaux[k][i] = ligneSec[(size_t) k][(size_t) emplacementSecAncien];
        }

        float echantillon = 0.0f;
        if (u >= latenceSurech)
            for (int k = 0; k < c; ++k)
                echantillon = std::max (echantillon, std::abs (ligneSec[(size_t) k][(size_t) emplacementEntree]));
        depassements.suivre (cretesEchantillon[(size_t) i], echantillon, v, mesures);

        emplacementSec = emplacementSecAncien;
        emplacementClip = emplacementClipAncien;
        emplacementCrete = emplacementCreteAncien;
        emplacementEntree = suivant (emplacementEntree, tailleLigneSec);
        ++compteur;
    }

    // The output filter, a fractional delay that also band-limits the gain changes, then the
    // clamp to the ceiling in force, or the delta.
    for (int k = 0; k < c; ++k)
    {
        FiltresEnBloc::uneLigne (tableInverse[(size_t) phaseSurech].data(), nbPrises,
                                 histoSortie[(size_t) k].bloc() - (nbPrises - 1), n, sortieFiltree.data());
        float* sortie = canaux[k];
        for (int i = 0; i < n; ++i)
        {
            const float v = plafondA (i);
            const float y = std::clamp (sortieFiltree[(size_t) i], -v, v);
            sortie[i] = delta ? std::clamp (sortie[i] - y, -1.0f, 1.0f) : y;
        }
    }

    for (int k = 0; k < c; ++k)
    {
        histoDetecteur[(size_t) k].finirBloc (n);
        histoSortie[(size_t) k].finirBloc (n);
    }
    return bilan;
}
