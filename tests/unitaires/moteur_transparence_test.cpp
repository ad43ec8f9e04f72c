// Under the ceiling the engine only delays the signal; with delta on it outputs exactly what
// the processing removed from the delayed dry signal.
#include "helpers/SondeMoteur.h"
#include "helpers/Signaux.h"
#include "helpers/Traitement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Compares the engine's output with its input shifted by the published latency. Quiet signals must
// come through almost unchanged, while loud ones go through two engines that differ only in the
// delta setting, whose outputs must add up to the delayed input within the clamp. The helper here
// gives the largest deviation relative to the input's peak, in dB; the caller must choose `fin` so
// that `fin` plus `retard` stays within the output.
double differenceDb (const std::vector<float>& entree, const std::vector<float>& sortie, int retard, size_t debut, size_t fin)
{
    double ecart = 0.0, crete = 0.0;
    for (size_t i = debut; i < fin; ++i)
    {
        ecart = std::max (ecart, (double) std::abs (sortie[i + (size_t) retard] - entree[i]));
        crete = std::max (crete, (double) std::abs (entree[i]));
    }
    // The floor keeps the logarithm finite when both signals are identical, which then reads -240
    // dB.
    return 20.0 * std::log10 (std::max (1e-12, ecart / crete));
}
}

TEST (MoteurTransparency, signalUnderTheCeilingPassesWithUnitGain)
{
    struct Case { double rate; double frequency; };
    for (const Case c : { Case { 44100.0, 1000.0 }, Case { 48000.0, 9000.0 }, Case { 96000.0, 1000.0 }, Case { 192000.0, 15000.0 } })
    {
        Moteur moteur;
        moteur.preparer (c.rate, 512, 2);
        const int latence = moteur.latence.load();
        Signal entree = Signaux::sinus (c.rate, 0.1, 2, c.frequency, 0.3); // about −10 dBTP
        // The output lags by the latency, so the input is lengthened by as much to let the end of
        // the sine come out.
        Signaux::ajouterSilence (entree, latence);
        Signal sortie = entree;
        traiterSignal (moteur, sortie, Reglages {});

        SondeMoteur sonde { moteur };
        // Exact equality is meant: below the ceiling the limiter must not touch the gain at all,
        // not merely stay close to 1.
        EXPECT_EQ (sonde.gainLimiteur(), 1.0f);
        EXPECT_EQ (sonde.evalComplete(), 0);
        EXPECT_EQ (Mesures::prendre (moteur.mesures.limitDb), 0.0f);
        EXPECT_EQ (Mesures::prendre (moteur.mesures.clipDb), 0.0f);

        // Away from the start, where the sine's sudden onset spreads through the filters.
        const size_t debut = (size_t) (0.02 * c.rate);
        // Leaves out the appended silence and the last 20 ms as well. At 48 kHz the sine has 4800
        // samples, so input samples 960 to 3839 are compared.
        const size_t fin = entree[0].size() - (size_t) latence - debut;
        for (size_t k = 0; k < 2; ++k)
        {
            const double ecart = differenceDb (entree[k], sortie[k], latence, debut, fin);
            EXPECT_LT (ecart, -60.0) << c.frequency << " Hz at " << c.rate << " Hz: output differs from the delayed input by "
                                     << ecart << " dB, under -60 dB expected";
        }
    }
}

TEST (MoteurTransparency, silenceInGivesSilenceOut)
{
    Moteur moteur;
    moteur.preparer (48000.0, 512, 2);
    Signal signal (2, std::vector<float> (4800, 0.0f));
    Reglages r;
    // The largest input gain the parameter allows, so that any tiny residue would be amplified
    // rather than hidden.
    r.entree = 24.0f;
    traiterSignal (moteur, signal, r);
    for (const auto& canal : signal)
        EXPECT_TRUE (std::all_of (canal.begin(), canal.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_EQ (SondeMoteur { moteur }.gainLimiteur(), 1.0f);
    EXPECT_EQ (SondeMoteur { moteur }.evalComplete(), 0);
}

TEST (MoteurDelta, deltaIsDelayedDryMinusProcessedSampleForSample)
{
    struct Case { const char* name; Signaux::Generateur generate; float caractere; };
    for (const Case c : { Case { "denseProgram", Signaux::programmeDense, 50.0f }, Case { "whiteNoise", Signaux::bruitBlanc, 0.0f },
                          Case { "square", Signaux::carre, 100.0f } })
    {
        // Two engines are needed because each keeps its own state: running both modes through one
        // would start the second from the first one's history.
        Moteur traite, delta;
        traite.preparer (48000.0, 512, 2);
        delta.preparer (48000.0, 512, 2);
        const int latence = traite.latence.load();

        // Twice full scale at unit input gain, so the dry signal is the input itself and both
        // the clipper and the limiter work hard.
        Signal entree = c.generate (48000.0, 0.3, 2);
        Signaux::normaliser (entree, 2.0);
        Signal sortie = entree, sortieDelta = entree;
        Reglages r;
        r.caractere = c.caractere;
        r.plafond = -3.0f;
        traiterSignal (traite, sortie, r);
        // Switched on only after the first run, so both engines see the same input and otherwise
        // equal settings.
        r.delta = true;
        traiterSignal (delta, sortieDelta, r);

        int ecarts = 0;
        float plusGrand = 0.0f;
        for (size_t k = 0; k < 2; ++k)
            for (size_t i = 0; i < entree[k].size(); ++i)
            {
                // For the first `latence` samples nothing has come through the delay yet, so the
                // dry signal counts as 0.
                const float sec = i >= (size_t) latence ? entree[k][i - (size_t) latence] : 0.0f;
                // The dry signal reaches 2, so the difference can exceed full scale, and the delta
                // output is expected to be limited to ±1.
                const float attendu = std::clamp (sec - sortie[k][i], -1.0f, 1.0f);
                // Compared without tolerance: delta must come from the same arithmetic as the
                // normal output, down to the last bit.
                ecarts += sortieDelta[k][i] != attendu;
                plusGrand = std::max (plusGrand, std::abs (sortieDelta[k][i]));
            }
        EXPECT_EQ (ecarts, 0) << c.name << ": samples where delta differs from delayed dry minus output";
        EXPECT_LE (plusGrand, 1.0f) << c.name;
        // Guards against a delta output that stays near zero, which would mean the case hardly
        // exercised the processing.
        EXPECT_GT (plusGrand, 0.1f) << c.name << ": heavy processing removes a clearly audible part";
    }
}

TEST (MoteurDelta, deltaOfASignalUnderTheCeilingIsOnlyTheFiltersResidue)
{
    Moteur moteur;
    moteur.preparer (48000.0, 512, 1);
    Signal signal = Signaux::sinus (48000.0, 0.2, 1, 1000.0, 0.3);
    Reglages r;
    r.delta = true;
    traiterSignal (moteur, signal, r);
    float residu = 0.0f;
    // Skips the first 2400 samples, where the sine's sudden start is still passing through the
    // delay and the filters.
    for (size_t i = (size_t) (0.05 * 48000.0); i < signal[0].size(); ++i)
        residu = std::max (residu, std::abs (signal[0][i]));
    // Relative to the sine's amplitude of 0.3, so the -60 dB limit allows a residue of 0.0003.
    const double residuDb = 20.0 * std::log10 (residu / 0.3);
    EXPECT_LT (residuDb, -60.0) << "residue of the fixed filters " << residuDb << " dB under the signal, under -60 dB expected";
}
