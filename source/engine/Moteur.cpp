#include "engine/Moteur.h"

#include "engine/Decibels.h"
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
VersionProcesseur Moteur::getVersion() const noexcept { return version; }

void Moteur::preparer (double taux, int tailleBloc, int canaux, VersionProcesseur versionDemandee)
{
    version = versionPossible (versionDemandee);
    const double sr = taux > 0.0 ? taux : 48000.0;
    tauxEchantillonnage = sr;
    nbCanaux = std::clamp (canaux, 1, 2);
    tailleBlocMax = std::max (tailleBloc, 32);

    // Enough oversampling to see peaks between samples, without going far above 400 kHz.
    const int etages = sr <= 50000.0 ? 3 : sr <= 100000.0 ? 2
                                       : sr <= 200000.0   ? 1
                                                          : 0;
    nbEtages.store (etages, std::memory_order_relaxed);

    surechantillonneur = std::make_unique<Surechantillonneur> (nbCanaux, etages, version);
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
    cretesEchantillon.resize ((size_t) tailleBlocMax);

    TableInterpolation::remplir (tableInterp);
    TableInterpolation::inverser (tableInterp, tableInverse);
    normeMax = TableInterpolation::normeMaximale (tableInterp);
    estimateur.preparer (tableInverse, tailleBlocMax, version);
    evalComplete = 0;

    anticipation = std::max (8, (int32_t) std::lround (0.0015 * sr));
    fenetreMin = anticipation + 5;
    retardClip = anticipation + TableInterpolation::centre + 1;
    // History for the detector's taps (the phase just before phase 0 reads one sample further
    // back than they reach) and for the clip delay.
    for (auto& h : histoDetecteur)
        h.preparer (std::max (TableInterpolation::nbPrises, retardClip), tailleBlocMax);
    histoCretes.preparer (anticipation + 1, tailleBlocMax);
    plafonds.assign ((size_t) tailleBlocMax, 0.0f);
    picsCanaux.assign ((size_t) tailleBlocMax, 0.0f);
    picsSecs.assign ((size_t) tailleBlocMax, 0.0f);
    gains.assign ((size_t) tailleBlocMax, 1.0f);
    filtreSortie.preparer (tableInverse[(size_t) phaseSurech].data(), TableInterpolation::nbPrises);
    for (auto& h : histoSortie)
        h.preparer (TableInterpolation::nbPrises - 1, tailleBlocMax);
    sortieFiltree.assign ((size_t) (tailleBlocMax + FiltresEnBloc::tuileMax), 0.0f);

    const int32_t total = retardClip + TableInterpolation::centre + latenceSurech;
    latence.store (total, std::memory_order_relaxed);
    for (auto& h : histoSec)
        h.preparer (total, tailleBlocMax);

    chaineGain.preparer (fenetreMin, anticipation, sr);

    gainEntreePrec = plafondPrec = seuilPrec = genouPrec = -1.0f;
    depassements.preparer (sr);
}

void Moteur::traiter (float* const* canaux, int c, int n, const Reglages& r) noexcept
{
    if (surechantillonneur == nullptr)
        return;

    // The buffers hold tailleBlocMax samples: a longer block, from a caller that did not split
    // it, would run past them. (A call of no samples still takes its settings, as it always has.)
    int debut = 0;
    do
    {
        float* morceau[2] = { canaux[0] + debut, c > 1 ? canaux[1] + debut : nullptr };
        traiterMorceau (morceau, c, std::min (tailleBlocMax, n - debut), r);
        debut += tailleBlocMax;
    } while (debut < n);
}

void Moteur::traiterMorceau (float* const* canaux, int c, int n, const Reglages& r) noexcept
{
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
    Mesures::eleverAu (mesures.limitDb, reductionDb (bilan.gainMinimal));
}

namespace
{
/** Sample i of a ramp over n samples, from `depart` (the value before them) to `arrivee`, reached at
    the last one. */
inline float rampe (float depart, float arrivee, int i, int n) noexcept
{
    return depart + (arrivee - depart) * (float) (i + 1) / (float) n;
}

/** The limiter aims about 0.03 dB under the ceiling. */
inline float visee (float plafond) noexcept { return 0.99655f * plafond; }

/** A sample gets the full estimate from this fraction of the aim on (6 dB under it), where its
    interpolated values could first come near the aim. */
constexpr float partDeLaVisee = 0.5f;
} // namespace

float Moteur::ecreter (float* const* canaux, int c, int n, const Cibles& cibles) noexcept
{
    const auto appliquerGain = [&] (auto gain) {
        for (int k = 0; k < c; ++k)
        {
            const float* entree = canaux[k];
            float* travail = tamponTravail.getWritePointer (k);
            float* sec = histoSec[(size_t) k].bloc();
            for (int i = 0; i < n; ++i)
                travail[i] = sec[i] = echantillonFini (entree[i]) * gain (i);
        }
    };
    // A gain that holds needs no division per sample: its ramp would give the gain itself at
    // every one (start + 0 × q).
    const float depart = gainEntreePrec, arrivee = cibles.gainEntree;
    if (depart == arrivee)
        appliquerGain ([arrivee] (int) { return arrivee; });
    else
        appliquerGain ([depart, arrivee, n] (int i) { return rampe (depart, arrivee, i, n); });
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
            ratio = std::max (ratio, Ecreteur::ecreterCanal (version, surech[k], nSurech, etages,
                                                             seuilPrec, genouPrec, cibles.seuil, cibles.genou,
                                                             cretesEchantillon.data()));

        surechantillonneur->processSamplesDown (travail, c, n);
    }

    seuilPrec = cibles.seuil;
    genouPrec = cibles.genou;
    return ratio;
}

Moteur::BilanLimiteur Moteur::limiter (float* const* canaux, int c, int n, float gainPlafond, bool delta) noexcept
{
    // The ceiling in force at each sample: it moves from the previous call's value to the new one
    // (and a ceiling that holds is itself at every sample, with no division).
    if (plafondPrec == gainPlafond)
        std::fill_n (plafonds.begin(), n, gainPlafond);
    else
        for (int i = 0; i < n; ++i)
            plafonds[(size_t) i] = rampe (plafondPrec, gainPlafond, i, n);

    for (int k = 0; k < c; ++k)
        std::copy_n (tamponTravail.getReadPointer (k), n, histoDetecteur[(size_t) k].bloc());

    estimerCretes (c, n);
    suivreGains (n);
    const BilanLimiteur bilan = bilanDesGains (n);
    appliquerGains (c, n);
    suivreDepassements (c, n);
    ecrireSortie (canaux, c, n, delta);

    for (int k = 0; k < c; ++k)
    {
        histoDetecteur[(size_t) k].finirBloc (n);
        histoSortie[(size_t) k].finirBloc (n);
        histoSec[(size_t) k].finirBloc (n);
    }
    histoCretes.finirBloc (n);
    return bilan;
}

Moteur::BilanLimiteur Moteur::bilanDesGains (int n) const noexcept
{
    // The estimate made D + 1 samples before belongs to the clipped sample each gain meets.
    const float* cretes = histoCretes.bloc() - (anticipation + 1);
    BilanLimiteur bilan;
    for (int i = 0; i < n; ++i)
    {
        bilan.gainMinimal = std::min (bilan.gainMinimal, gains[(size_t) i]);
        bilan.creteSortie = std::max (bilan.creteSortie, cretes[i] * gains[(size_t) i]);
    }
    return bilan;
}

void Moteur::appliquerGains (int c, int n) noexcept
{
    for (int k = 0; k < c; ++k)
    {
        const float* clip = histoDetecteur[(size_t) k].bloc() - retardClip;
        float* gagne = histoSortie[(size_t) k].bloc();
        for (int i = 0; i < n; ++i)
            gagne[i] = gains[(size_t) i] * clip[i];
    }
}

void Moteur::suivreDepassements (int c, int n) noexcept
{
    if (depassements.sansEffet (cretesEchantillon.data(), plafonds.data(), n))
        return;

    // The dry sample that entered the oversampler with each clipped one, for the overs that
    // the plain samples show too: the louder channel's, for the whole block first.
    float* secs = picsSecs.data();
    std::fill_n (secs, n, 0.0f);
    for (int k = 0; k < c; ++k)
    {
        const float* sec = histoSec[(size_t) k].bloc() - latenceSurech;
        for (int i = 0; i < n; ++i)
            secs[i] = std::max (secs[i], std::abs (sec[i]));
    }
    for (int i = 0; i < n; ++i)
        depassements.suivre (cretesEchantillon[(size_t) i], secs[i], plafonds[(size_t) i], mesures);
}

void Moteur::ecrireSortie (float* const* canaux, int c, int n, bool delta) noexcept
{
    // The output filter, a fractional delay that also band-limits the gain changes, then the
    // clamp to the ceiling in force, or the delta: the dry signal delayed by the whole latency
    // less the output.
    for (int k = 0; k < c; ++k)
    {
        FiltresEnBloc::uneLigne (version, filtreSortie, histoSortie[(size_t) k].bloc() - (TableInterpolation::nbPrises - 1), n,
                                 sortieFiltree.data());
        const float* secRetarde = histoSec[(size_t) k].bloc() - latence.load (std::memory_order_relaxed);
        float* sortie = canaux[k];
        for (int i = 0; i < n; ++i)
        {
            const float v = plafonds[(size_t) i];
            const float y = std::clamp (sortieFiltree[(size_t) i], -v, v);
            sortie[i] = delta ? std::clamp (secRetarde[i] - y, -1.0f, 1.0f) : y;
        }
    }
}

inline bool Moteur::assezFort (int i) const noexcept
{
    // No interpolated value exceeds the sample's peak times the table's largest norm. (Products
    // round monotonically: the louder channel alone decides.)
    return picsCanaux[(size_t) i] * normeMax > partDeLaVisee * visee (plafonds[(size_t) i]);
}

void Moteur::estimerCretes (int c, int n) noexcept
{
    estimerEchantillons (c, n);
    // The true peaks of the whole block, if any sample of it gets the full estimate.
    if (evalComplete > 0 || compterForts (n) > 0)
        estimerCretesCompletes (c, n);
}

void Moteur::estimerEchantillons (int c, int n) noexcept
{
    // Each sample's plain estimate, the peak of the clipped sample `centre` back, and the peak
    // of the sample itself, which says whether it needs the full estimate.
    float* cretes = histoCretes.bloc();
    float* pics = picsCanaux.data();
    std::fill_n (cretes, n, 0.0f);
    std::fill_n (pics, n, 0.0f);
    for (int k = 0; k < c; ++k)
    {
        const float* detecte = histoDetecteur[(size_t) k].bloc();
        for (int i = 0; i < n; ++i)
        {
            cretes[i] = std::max (cretes[i], std::abs (detecte[i - TableInterpolation::centre]));
            pics[i] = std::max (pics[i], std::abs (detecte[i]));
        }
    }
}

int Moteur::compterForts (int n) const noexcept
{
    int forts = 0; // counted rather than stopped at the first: vectorised, that is cheaper
    for (int i = 0; i < n; ++i)
        forts += assezFort (i) ? 1 : 0;
    return forts;
}

void Moteur::estimerCretesCompletes (int c, int n) noexcept
{
    std::array<const float*, 2> cretesVraies {}; // per channel
    for (int k = 0; k < c; ++k)
        cretesVraies[(size_t) k] = estimateur.estimer (k, histoDetecteur[(size_t) k].bloc(), n);

    // A loud sample gets the full estimate, and so do the samples up to a whole window after it.
    float* cretes = histoCretes.bloc();
    int32_t restants = evalComplete;
    for (int i = 0; i < n; ++i)
    {
        if (assezFort (i))
            restants = TableInterpolation::nbPrises;
        if (restants > 0)
        {
            --restants;
            float crete = 0.0f;
            for (int k = 0; k < c; ++k)
                crete = std::max (crete, cretesVraies[(size_t) k][i]);
            cretes[i] = crete;
        }
    }
    evalComplete = restants;
}

void Moteur::suivreGains (int n) noexcept
{
    const float* cretes = histoCretes.bloc();
    float* g = gains.data();
    for (int i = 0; i < n; ++i)
    {
        const float w = visee (plafonds[(size_t) i]);
        g[i] = cretes[i] > w ? w / cretes[i] : 1.0f;
    }

    chaineGain.suivre (g, n);
}
