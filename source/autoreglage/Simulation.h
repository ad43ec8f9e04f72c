#pragma once

#include "engine/Reglages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace mirelda::autoreglage
{
/** The engine runs over a stream in chunks of this many samples (the largest block it is
    prepared for). */
inline constexpr int tailleTranche = 1024;

/** What the engine did to a stream at one input gain. */
struct Simulation
{
    double sonie;         // integrated loudness of the output, LUFS; minus infinity when unmeasurable
    double crete;         // oversampled peak of the gained input, dB relative to full scale
    double ecrasement;    // largest peak reduction of the clipper and the limiter together, dB
    int depassements = 0; // over events of the gained input's true peak above the ceiling
    int picsFantomes = 0; // those overs in which no plain sample went over
    // The output's loudness blocks (CompteurSonie::blocs), for pooling with other streams'.
    std::vector<double> blocsSortie {};
};

/** The ceiling the auto-adjust sets, dBTP. */
inline constexpr float plafondAuto = -1.0f;

/** The auto-adjust's settings at an input gain in dB: ceiling −1 dBTP, Clip / Limit 50, Soft 30,
    no delta. */
Reglages reglagesAuto (double gain);

/** Gives up to n samples of each channel of the next part of the stream into canaux; returns
    how many it gave, which may be fewer than n before the end, and 0 once the stream is over. */
using SourceFlux = std::function<int (float* const* canaux, int n)>;

/** The first nbCanaux channels of `tampon` as a stream from its start; `enBoucle`, its start
    again after its end. The buffer must outlive the source. */
SourceFlux depuisTampon (const juce::AudioBuffer<float>& tampon, int nbCanaux, bool enBoucle = false);

/** What one chunk of the engine's run gave (for reports and pictures). */
struct Tranche
{
    /** Where the chunk's first output sample lines up with the stream (0: with its first sample).
        Negative in the first chunks, whose output before 0 is the engine's latency. */
    int64_t debut;
    int n;                      // samples in the chunk: tailleTranche, fewer in the last one
    const float* const* sortie; // nbCanaux channels of n output samples, valid during the call
    int nbCanaux;
    float creteEntree, creteSortie, clipDb, limitDb; // the engine's meter values over the chunk
};

/** Runs a fresh engine over the stream (nbCanaux, 1 or 2, channels at rate taux), then over as
    much silence as its latency, so that the delayed output comes out whole; the outcome covers
    the output samples that line up with the stream's. Holds one chunk at a time: a stream of
    any length takes the same memory. observateur, when given, sees every chunk as it comes out
    (those of the latency too: the output before position 0 or past the stream's end is the
    engine's start and tail). */
Simulation simulerFlux (const SourceFlux& source, double taux, int nbCanaux, const Reglages& reglages,
                        const std::function<void (const Tranche&)>& observateur = {});

/** The outcomes already simulated, by gain to the thousandth: a gain asked for again is not rerun. */
class MemoSimulations
{
public:
    /** The outcome at `gain`, from `executer (gain)` the first time only. */
    template <typename Executer>
    Simulation obtenir (double gain, Executer&& executer)
    {
        const long cle = std::lround (gain * 1000.0);
        if (auto trouve = memo.find (cle); trouve != memo.end())
            return trouve->second;
        return memo[cle] = executer (gain);
    }

    void vider() { memo.clear(); }

private:
    std::map<long, Simulation> memo;
};

/** Runs fresh engines over one capture at the auto-adjust settings, remembering each gain's
    outcome for the life of the object. */
class Simulateur
{
public:
    /** The capture must outlive the simulator; nbCanaux (1 or 2) of its channels are used. */
    Simulateur (const juce::AudioBuffer<float>& capture, double taux, int nbCanaux);

    /** The outcome at this gain in dB; a gain asked for again (to the thousandth) is not rerun. */
    Simulation simuler (double gain);

private:
    Simulation executer (double gain);

    const juce::AudioBuffer<float>& capture;
    const double taux;
    const int nbCanaux;
    MemoSimulations memo;
};
}
