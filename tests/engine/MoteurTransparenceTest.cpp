// Under the ceiling the engine only delays the signal; with delta on it outputs exactly what
// the processing removed from the delayed dry signal.
#include "helpers/SondeMoteur.h"
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Largest deviation between the output and the input delayed by delay samples, relative to the
// input's peak over the same range. A deviation of 0.0003 on a peak of 0.3 is a ratio of 0.001, or
// -60 dB. The caller must keep last + delay within the output, and the range must contain a
// nonzero input sample, since the peak is the divisor.
double differenceDb (const std::vector<float>& input, const std::vector<float>& output, int delay, size_t start, size_t last)
{
    double deviation = 0.0, peak = 0.0;
    for (size_t i = start; i < last; ++i)
    {
        deviation = std::max (deviation, (double) std::abs (output[i + (size_t) delay] - input[i]));
        peak = std::max (peak, (double) std::abs (input[i]));
    }
    return dB (deviation / peak);
}
}

TEST (MoteurTransparency, signalUnderTheCeilingPassesWithUnitGain)
{
    struct Case
    {
        double rate;
        double frequency;
    };
    for (const Case c : { Case { 44100.0, 1000.0 }, Case { 48000.0, 9000.0 }, Case { 96000.0, 1000.0 }, Case { 192000.0, 15000.0 } })
    {
        Moteur engine;
        engine.preparer (c.rate, tailleBlocHote, 2);
        const int latency = engine.latence.load();
        Signal input = signaux::sinus (c.rate, 0.1, 2, c.frequency, 0.3); // about −10 dBTP
        // The added silence pushes the last latency samples of the sine out of the engine. It goes
        // into the input before the copy, so both signals keep the same length.
        signaux::ajouterSilence (input, latency);
        // The engine works in place, so the untouched input is kept for the comparison.
        Signal output = input;
        traiterSignal (engine, output, Reglages {});

        SondeMoteur probe { engine };
        // Exact equality, not a tolerance: a limiter gain that had dipped and was still recovering
        // would show here, and the two meter reads below catch a reduction that had already ended.
        EXPECT_EQ (probe.gainLimiteur(), 1.0f);
        EXPECT_EQ (probe.evalComplete(), 0);
        EXPECT_EQ (Mesures::prendre (engine.mesures.limitDb), 0.0f);
        EXPECT_EQ (Mesures::prendre (engine.mesures.clipDb), 0.0f);

        // Away from the start, where the sine's sudden onset spreads through the filters.
        const size_t start = (size_t) (0.02 * c.rate);
        // Removing the latency takes off the added silence, and removing start skips the sine's
        // abrupt end as well. At 48 kHz the sine has 4800 samples and start is 960, so the range
        // is 960 to 3840 and i + latency stays inside the output.
        const size_t last = input[0].size() - (size_t) latency - start;
        for (size_t k = 0; k < 2; ++k)
        {
            const double deviation = differenceDb (input[k], output[k], latency, start, last);
            EXPECT_LT (deviation, -60.0) << c.frequency << " Hz at " << c.rate << " Hz: output differs from the delayed input by "
                                         << deviation << " dB, under -60 dB expected";
        }
    }
}

TEST (MoteurTransparency, silenceInGivesSilenceOut)
{
    Moteur engine;
    engine.preparer (48000.0, tailleBlocHote, 2);
    Signal signal (2, std::vector<float> (4800, 0.0f));
    Reglages r;
    // A high input gain would make any small offset or noise added ahead of it visible; the output
    // must still compare equal to zero.
    r.entree = 24.0f;
    traiterSignal (engine, signal, r);
    for (const auto& channel : signal)
        EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_EQ (SondeMoteur { engine }.gainLimiteur(), 1.0f);
    EXPECT_EQ (SondeMoteur { engine }.evalComplete(), 0);
}

TEST (MoteurDelta, deltaIsDelayedDryMinusProcessedSampleForSample)
{
    struct Case
    {
        const char* name;
        signaux::Generateur generate;
        float caractere;
    };
    for (const Case c : { Case { "denseProgram", signaux::programmeDense, 50.0f }, Case { "whiteNoise", signaux::bruitBlanc, 0.0f },
                          Case { "square", signaux::carre, 100.0f } })
    {
        // Two engines, because each carries state from one call to the next: running both passes
        // through a single one would start the second with the first's leftovers.
        Moteur processed, deltaEngine;
        processed.preparer (48000.0, tailleBlocHote, 2);
        deltaEngine.preparer (48000.0, tailleBlocHote, 2);
        const int latency = processed.latence.load();

        // Twice full scale at unit input gain, so the dry signal is the input itself and both
        // the clipper and the limiter work hard.
        Signal input = c.generate (48000.0, 0.3, 2);
        signaux::normaliser (input, 2.0);
        Signal output = input, deltaOutput = input;
        Reglages r;
        r.caractere = c.caractere;
        r.plafond = -3.0f;
        traiterSignal (processed, output, r);
        // The delta switch is the sole difference between the two runs, so both engines compute
        // the same processed signal underneath.
        r.delta = true;
        traiterSignal (deltaEngine, deltaOutput, r);

        int mismatches = 0;
        float largest = 0.0f;
        for (size_t k = 0; k < 2; ++k)
            for (size_t i = 0; i < input[k].size(); ++i)
            {
                // The first latency samples have no input behind them yet, so the delayed dry
                // signal is zero there.
                const float dry = i >= (size_t) latency ? input[k][i - (size_t) latency] : 0.0f;
                // The clamp matters with this input: a dry sample of 2 against an output at the -3
                // dB ceiling, 0.708, leaves 1.292, and delta must give 1.
                const float expected = std::clamp (dry - output[k][i], -1.0f, 1.0f);
                mismatches += deltaOutput[k][i] != expected;
                largest = std::max (largest, std::abs (deltaOutput[k][i]));
            }
        EXPECT_EQ (mismatches, 0) << c.name << ": samples where delta differs from delayed dry minus output";
        EXPECT_LE (largest, 1.0f) << c.name;
        // Guards against an empty pass: an engine that merely delayed the signal would give a
        // delta of zero everywhere and still satisfy the equality above.
        EXPECT_GT (largest, 0.1f) << c.name << ": heavy processing removes a clearly audible part";
    }
}

TEST (MoteurDelta, deltaOfASignalUnderTheCeilingIsOnlyTheFiltersResidue)
{
    Moteur engine;
    engine.preparer (48000.0, tailleBlocHote, 1);
    Signal signal = signaux::sinus (48000.0, 0.2, 1, 1000.0, 0.3);
    Reglages r;
    r.delta = true;
    traiterSignal (engine, signal, r);
    float residue = 0.0f;
    // The first 50 ms, 2400 samples, are skipped because they hold the latency and the sine's
    // onset. The sine runs to the end of the signal, so the tail needs no margin.
    for (size_t i = (size_t) (0.05 * 48000.0); i < signal[0].size(); ++i)
        residue = std::max (residue, std::abs (signal[0][i]));
    // Relative to the sine's amplitude of 0.3, so the -60 dB limit is an absolute residue of
    // 0.0003.
    const double residueDb = dB (residue / 0.3);
    EXPECT_LT (residueDb, -60.0) << "residue of the fixed filters " << residueDb << " dB under the signal, under -60 dB expected";
}
