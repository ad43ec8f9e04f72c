#pragma once

#include "engine/BlocHote.h"
#include "engine/ChaineGain.h"
#include "engine/DetecteurDepassements.h"
#include "engine/EstimateurCretes.h"
#include "engine/FiltresEnBloc.h"
#include "engine/HistoriqueChrono.h"
#include "engine/Mesures.h"
#include "engine/Reglages.h"
#include "engine/Surechantillonneur.h"
#include "engine/TableInterpolation.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct Cibles;

/** The true-peak engine: input gain, oversampled soft-knee clipper, look-ahead true-peak
    limiter, whole-sample latency alignment and the delta output, with the meter values it
    publishes. Prepare it for a rate, then feed it blocks in place. */
class Moteur
{
public:
    Moteur();
    ~Moteur();

    /** Configures everything for a sample rate, a largest block, a channel count (1 or 2) and
        the version of the hot loops (at most what the processor runs). Allocates; not for the
        audio thread. Meter values and counters survive it. */
    void preparer (double tauxEchantillonnage, int tailleBlocMax, int nbCanaux,
                   VersionProcesseur version = versionRetenue());

    /** Processes n samples of nbCanaux channels in place, in pieces of at most
        getTailleBlocMax() samples, as a caller that splits its blocks would. Needs a prepared
        engine and 1 ≤ nbCanaux ≤ getNbCanaux(). Real-time safe. */
    void traiter (float* const* canaux, int nbCanaux, int n, const Reglages& r) noexcept;

    /** Whether preparer has run (the oversampler exists). */
    bool estPrepare() const noexcept;
    int getTailleBlocMax() const noexcept;
    int getNbCanaux() const noexcept;
    double getTauxEchantillonnage() const noexcept;
    VersionProcesseur getVersion() const noexcept;

    Mesures mesures;                     // written by traiter's thread, read by the editor's
    std::atomic<int32_t> latence { 0 };  // samples; written by preparer, read by other threads
    std::atomic<int32_t> nbEtages { 3 }; // oversampling factor 2^nbEtages; as latence

private:
    /** traiter for n ≤ getTailleBlocMax(), the most the buffers hold. */
    void traiterMorceau (float* const* canaux, int nbCanaux, int n, const Reglages& r) noexcept;
    friend struct SondeMoteur; // the tests' window on the engine's state

    /** Input gain ramp, oversampled clipper and downsampling, for the first c channels.
        Returns the clip ratio of the call. */
    float ecreter (float* const* canaux, int c, int n, const Cibles& cibles) noexcept;

    /** What one call's limiter pass hands to the meters. */
    struct BilanLimiteur
    {
        float gainMinimal = 1.0f; // smallest limiter gain
        float creteSortie = 0.0f; // largest estimated output true peak
    };

    /** For each host sample: true-peak detection, look-ahead gain, output filter, clamp or
        delta written to the caller's channels, over tracking. */
    BilanLimiteur limiter (float* const* canaux, int c, int n, float gainPlafond, bool delta) noexcept;

    /** The smallest gain of the block and the largest output true peak it lets through. */
    BilanLimiteur bilanDesGains (int n) const noexcept;

    /** Each clipped sample, the clip delay back, times its gain: the output filter's input. */
    void appliquerGains (int c, int n) noexcept;

    /** The overs, counted where the clipper's input went over the ceiling in force. */
    void suivreDepassements (int c, int n) noexcept;

    /** The output filter, then the clamp to the ceiling or the delta, into the caller's channels. */
    void ecrireSortie (float* const* canaux, int c, int n, bool delta) noexcept;

    /** Each sample's peak estimate into histoCretes: the plain sample's, or the true peak around
        a loud sample. */
    void estimerCretes (int c, int n) noexcept;

    /** The plain estimates, and each sample's peak in picsCanaux. */
    void estimerEchantillons (int c, int n) noexcept;

    /** Whether sample i of the block is loud enough to need the full estimate. */
    bool assezFort (int i) const noexcept;

    /** How many samples of the block are. */
    int compterForts (int n) const noexcept;

    /** The true peaks, from the interpolated phases, for each loud sample and the window after it. */
    void estimerCretesCompletes (int c, int n) noexcept;

    /** The gain each estimate requires, through the look-ahead's minimum, average and release,
        into gains. */
    void suivreGains (int n) noexcept;

    double tauxEchantillonnage = 48000.0;
    VersionProcesseur version = VersionProcesseur::portable;
    int32_t nbCanaux = 2;
    int32_t tailleBlocMax = tailleBlocHote;
    int32_t latenceSurech = 0; // whole-sample part of the oversampler's latency
    int32_t phaseSurech = 0;   // its fractional part, in sixteenths of a sample

    std::unique_ptr<Surechantillonneur> surechantillonneur;
    juce::AudioBuffer<float> tamponTravail;   // input after gain, then the clipped signal
    std::array<HistoriqueChrono, 2> histoSec; // input after gain: the dry signal, the whole latency back
    std::vector<float> cretesEchantillon;     // per host sample, largest oversampled input magnitude

    alignas (32) TableInterpolation::Table tableInterp {};
    alignas (32) TableInterpolation::Table tableInverse {}; // its taps in reverse order
    std::array<HistoriqueChrono, 2> histoDetecteur;         // the clipped signal, back to the clip delay
    EstimateurCretes estimateur;
    float normeMax = 1.0f;
    int32_t evalComplete = 0; // samples left in which the detector evaluates the phases

    int32_t anticipation = 0;                    // look-ahead D
    int32_t fenetreMin = 0;                      // D + 5
    int32_t retardClip = 0;                      // D + 65
    HistoriqueChrono histoCretes;                // each sample's peak estimate, back D + 1 samples
    std::vector<float> plafonds;                 // the ceiling in force at each sample of the block
    std::vector<float> picsCanaux;               // the louder channel's clipped magnitude at each sample of the block
    std::vector<float> picsSecs;                 // the louder channel's dry magnitude, as it entered the oversampler
    std::vector<float> gains;                    // the limiter's gain at each sample of the block
    FiltresEnBloc::LigneEtalee filtreSortie;     // the phase of the oversampler's fractional latency
    std::array<HistoriqueChrono, 2> histoSortie; // gained clipped samples, the output filter's input
    std::vector<float> sortieFiltree;            // one channel's output filter, one block

    ChaineGain chaineGain;

    float gainEntreePrec = -1.0f; // values reached by the previous call; negative = unset
    float plafondPrec = -1.0f;
    float seuilPrec = -1.0f;
    float genouPrec = -1.0f;

    DetecteurDepassements depassements;
};
