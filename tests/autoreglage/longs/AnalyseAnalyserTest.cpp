// The whole auto-adjust analysis over the real engine: refusals, the settings it writes, and its
// summary for captures whose loudness and peaks are known from how they are built.
#include "parametres/TexteFrancais.h"
#include "autoreglage/Analyse.h"
#include "autoreglage/Textes.h"
#include "engine/Moteur.h"
#include "helpers/SignauxAnalyse.h"
#include "signaux/Niveaux.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mirelda::autoreglage;

namespace
{

// Expected when a capture has no channel, a rate of zero or less, or lasts under half a second,
// even if what it holds is loud.
const char* const heardAlmostNothing =
    "je n'ai presque rien entendu : lance la lecture d'un passage où ça joue, puis clique sur Auto";
// Expected for captures long enough to analyse but with no block above the absolute gate, so there
// is no loudness to start from.
const char* const tooLittleSound =
    "je n'ai pas entendu assez de son pour mesurer le volume : lance la lecture d'un passage où ça joue, puis clique sur Auto";
// The end of a summary rather than a whole one: the loudness reached comes just before it, so the
// tests match it with endsWith.
const char* const wouldCrushMore =
    " LUFS : pour −10 il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie";

/** Loudness (libebur128) of what a fresh engine makes of the capture at this input gain and the
    auto-adjust's settings, its latency taken off. */
double outputLoudnessAt (const juce::AudioBuffer<float>& capture, double rate, double gain)
{
    // A new engine per call, so no filter or gain state from an earlier run colours the reading.
    Moteur engine;
    const int block = 512;
    const int channels = capture.getNumChannels();
    engine.preparer (rate, block, channels);
    const int latency = engine.latence.load();
    const int n = capture.getNumSamples();

    // The extra latency samples of silence push the capture's last samples out of the engine;
    // without them the end of the output would be missing.
    juce::AudioBuffer<float> work (channels, n + latency);
    work.clear();
    for (int c = 0; c < channels; ++c)
        work.copyFrom (c, 0, capture, c, 0, n);

    // Just the input gain is set here. The reading speaks for the auto-adjust as long as the
    // defaults of Reglages agree with the other settings it writes.
    Reglages settings;
    settings.entree = (float) gain;
    for (int pos = 0; pos < n + latency; pos += block)
    {
        // Room for two channels, so the capture must be mono or stereo; mono passes a null second
        // pointer. The last block is cut to what is left of the buffer.
        float* pointers[2] = { work.getWritePointer (0, pos), channels > 1 ? work.getWritePointer (1, pos) : nullptr };
        engine.traiter (pointers, channels, std::min (block, n + latency - pos), settings);
    }

    juce::AudioBuffer<float> output (channels, n);
    // Skipping the first latency samples lines the output up with the capture, so the engine's
    // initial delay isn't measured as silence.
    for (int c = 0; c < channels; ++c)
        output.copyFrom (c, 0, work, c, latency, n);
    return signaux::sonieReference (output, rate);
}

// Relies on entree being the first setting written, which the order test below pins. With no
// settings it returns -1, which fails the callers' checks, as they expect 0 or more.
float chosenGain (const Resultat& r)
{
    return r.reglages.empty() ? -1.0f : r.reglages.front().second;
}

juce::AudioBuffer<float> stereoPinkWithClicks()
{
    // A quiet bed with full-scale bursts: reaching -10 LUFS would crush the bursts far beyond 8 dB.
    auto signal = signaux::bruitRoseRms (2, 48000.0, 2.0, -40.0);
    // Over 96000 samples the bursts start at 1000, 25000, 49000 and 73000: 1 ms each, half a
    // second apart. They set the peak while adding little to the loudness.
    for (int start = 1000; start + 48 < signal.getNumSamples(); start += 24000)
        for (int i = 0; i < 48; ++i)
            for (int c = 0; c < 2; ++c)
                signal.setSample (c, start + i, i % 2 == 0 ? 1.0f : -1.0f);
    return signal;
}
}

TEST (AutoAnalysis, refusesWhatItCannotMeasureAndSetsNothing)
{
    struct Case
    {
        const char* name;
        // The rate is kept apart from the capture, so that a perfectly audible signal can be
        // paired with an unusable rate.
        juce::AudioBuffer<float> capture;
        double rate;
        const char* expected;
    };
    juce::AudioBuffer<float> silence (2, 96000);
    // JUCE leaves a new buffer's samples uninitialised, so the silence has to be written.
    silence.clear();
    const Case cases[] = {
        { "no channel", juce::AudioBuffer<float> (0, 96000), 48000.0, heardAlmostNothing },
        { "sample rate 0", signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 2.0, -20.0 } }), 0.0, heardAlmostNothing },
        { "negative sample rate", signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 2.0, -20.0 } }), -48000.0, heardAlmostNothing },
        { "one sample short of half a second", signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 23999.0 / 48000.0, -20.0 } }), 48000.0,
          heardAlmostNothing },
        { "digital silence", silence, 48000.0, tooLittleSound },
        { "everything under the absolute gate", signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 2.0, -80.0 } }), 48000.0, tooLittleSound },
    };
    for (const auto& c : cases)
    {
        const auto r = analyser (c.capture, c.rate);
        EXPECT_EQ (r.erreur, texteUtf8 (c.expected)) << c.name;
        EXPECT_TRUE (r.reglages.empty()) << c.name;
        EXPECT_TRUE (r.explication.isEmpty()) << c.name;
    }
}

TEST (AutoAnalysis, sinesOfKnownLoudnessGetTheirGainAndSummary)
{
    struct Case
    {
        const char* name;
        int channels;
        double rate, seconds, peakDb;
        const char* expected;
    };
    // A stereo 1 kHz sine reads its peak level in LUFS, so -23 needs -10 + 23 = 13 dB; one channel
    // has half the power, reads -26 and needs 16. The raised peaks, -10 and -7 dBFS, stay under
    // the -1 ceiling. At -50, the 24 dB maximum stops at -26.
    const Case cases[] = {
        { "stereo at -23 LUFS: +13 dB, no peak touched", 2, 48000.0, 1.0, -23.0,
          "Input +13,0 dB → −10,0 LUFS, plafond −1 dBTP, aucune crête écrasée" },
        { "mono counts one channel's power: -26 LUFS, +16 dB", 1, 48000.0, 1.0, -23.0,
          "Input +16,0 dB → −10,0 LUFS, plafond −1 dBTP, aucune crête écrasée" },
        { "at 44.1 kHz, measured after resampling", 2, 44100.0, 1.0, -23.0,
          "Input +13,0 dB → −10,0 LUFS, plafond −1 dBTP, aucune crête écrasée" },
        { "already louder than -10 LUFS", 2, 48000.0, 1.0, -8.0,
          "Déjà à −8,0 LUFS, plus fort que −10 : Input laissé à 0 dB, plafond −1 dBTP, aucune crête écrasée" },
        { "so quiet that +24 dB falls short", 2, 48000.0, 1.0, -50.0,
          "Input +24 dB (au maximum) → −26,0 LUFS : ton mix arrive très bas, monte-le avant Orvane, plafond −1 dBTP, aucune crête écrasée" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto capture = signaux::sinusParPaliers (c.channels, c.rate, 1000.0, { { c.seconds, c.peakDb } });
        const auto r = analyser (capture, c.rate);
        ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;
        EXPECT_EQ (r.explication, texteUtf8 (c.expected));
    }
}

TEST (AutoAnalysis, writesTheFiveSettingsInOrderAndKeepsNothingBetweenCalls)
{
    // Exactly half a second: the shortest capture it accepts.
    const auto capture = signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 0.5, -23.0 } });
    const auto first = analyser (capture, 48000.0);
    // The comparison is exact and covers names, order and values: a gain of 12.99 would fail.
    const std::vector<std::pair<juce::String, float>> expected = {
        { "entree", 13.0f },
        { "plafond", -1.0f },
        { "caractere", 50.0f },
        { "douceur", 30.0f },
        { "delta", 0.0f },
    };
    EXPECT_EQ (first.reglages, expected);
    EXPECT_TRUE (first.erreur.isEmpty());

    const auto second = analyser (capture, 48000.0);
    EXPECT_EQ (second.reglages, first.reglages);
    EXPECT_EQ (second.explication, first.explication);
}

// Noise peaks stand far above its RMS level, so the ceiling cuts them once raised and output
// loudness no longer follows the gain dB for dB. Subtracting the capture's loudness from the
// target isn't enough.
TEST (AutoAnalysis, searchBringsAPeakyMixToMinus10Lufs)
{
    const auto capture = signaux::bruitRoseRms (2, 48000.0, 2.0, -20.0);
    const auto r = analyser (capture, 48000.0);
    ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;
    const float gain = chosenGain (r);

    // Checked with a separate engine run and libebur128, so an error in the analysis's own meter
    // can't hide itself.
    const double reached = outputLoudnessAt (capture, 48000.0, gain);
    EXPECT_NEAR (reached, -10.0, 0.1) << "at +" << gain << " dB the engine's output reads " << reached << " LUFS (libebur128)";
    EXPECT_TRUE (r.explication.startsWith ("Input +" + ecrireDecimal (gain) + texteUtf8 (" dB → −10,0 LUFS, plafond −1 dBTP, ")))
        << r.explication;
    EXPECT_TRUE (r.explication.endsWith (texteUtf8 (" dB écrasés au plus"))) << r.explication;
}

TEST (AutoAnalysis, lowersTheGainWhenTheTargetWouldCrushMoreThan8dB)
{
    // Full-scale bursts put the peak bound at +7 dB; there the engine removes more than 8 dB.
    const auto capture = stereoPinkWithClicks();
    const auto r = analyser (capture, 48000.0);
    ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;
    const float gain = chosenGain (r);
    // Peaks at 0 dBFS raised by 7 dB stand 8 dB over the -1 ceiling, hence the bound.
    EXPECT_LT (gain, 7.0f) << "expected the gain lowered under the +7 dB bound";
    EXPECT_GE (gain, 0.0f);
    EXPECT_TRUE (r.explication.startsWith ("Input +" + ecrireDecimal (gain) + texteUtf8 (" dB → "))) << r.explication;
    EXPECT_TRUE (r.explication.endsWith (texteUtf8 (wouldCrushMore))) << r.explication;
}

TEST (AutoAnalysis, aPeakAlready7dBOverFullScaleKeepsTheGainAt0)
{
    auto capture = signaux::sinusParPaliers (2, 48000.0, 1000.0, { { 2.0, -30.0 } });
    // 2.5 is 7.96 dB over full scale, so 8.96 dB over the ceiling before any gain. The 8 dB limit
    // would ask for about -1 dB, but the gain stops at 0 although the sine is 20 dB short of the
    // target.
    for (int c = 0; c < 2; ++c)
        capture.setSample (c, 60000, 2.5f); // +8 dB
    const auto r = analyser (capture, 48000.0);
    EXPECT_EQ (chosenGain (r), 0.0f);
    // The decimal is left open because the click adds a little energy to the sine's.
    EXPECT_TRUE (r.explication.startsWith (texteUtf8 ("Input +0,0 dB → −30,"))) << r.explication;
    EXPECT_TRUE (r.explication.endsWith (texteUtf8 (wouldCrushMore))) << r.explication;
}

// Noise already above the target gets no gain, yet its peaks alone make the engine crush hard. The
// summary must then advise lowering the source, not the text used when the target is out of reach.
TEST (AutoAnalysis, aLoudMixThatIsCrushedHardIsWarned)
{
    const auto capture = signaux::bruitRoseRms (2, 48000.0, 2.0, -6.0);
    const auto r = analyser (capture, 48000.0);
    EXPECT_EQ (chosenGain (r), 0.0f);
    EXPECT_TRUE (r.explication.startsWith (texteUtf8 ("Déjà à "))) << r.explication;
    EXPECT_TRUE (r.explication.endsWith (texteUtf8 (" dB écrasés au plus — c'est trop : baisse le son avant Orvane"))) << r.explication;
}
