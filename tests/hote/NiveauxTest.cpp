// The plain levels an audiobook is judged by: RMS over the whole file, sample peak, the noise
// floor as the quietest half second, and the room tone before and after the voice.
#include "Fichiers.h"
#include "hote/rapport/Niveaux.h"

#include "signaux/Niveaux.h"

#include <gtest/gtest.h>

#include <cmath>

namespace niveauxtest
{
namespace
{
constexpr double taux = 44100.0;

/** The levels of a whole buffer, fed in blocks of an odd size so that no block of the measure
    lines up with them. */
hote::ResultatsNiveaux mesurer (const juce::AudioBuffer<float>& b)
{
    hote::MesureNiveaux m (taux, b.getNumChannels());
    constexpr int morceau = 1237;
    for (int debut = 0; debut < b.getNumSamples(); debut += morceau)
    {
        const float* canaux[2] = { b.getReadPointer (0, debut), b.getReadPointer (b.getNumChannels() - 1, debut) };
        m.ajouter (canaux, std::min (morceau, b.getNumSamples() - debut));
    }
    return m.resultats();
}

/** `b` followed by `apres`, channel for channel. */
juce::AudioBuffer<float> suivi (const juce::AudioBuffer<float>& b, const juce::AudioBuffer<float>& apres)
{
    juce::AudioBuffer<float> s (b.getNumChannels(), b.getNumSamples() + apres.getNumSamples());
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        s.copyFrom (c, 0, b, c, 0, b.getNumSamples());
        s.copyFrom (c, b.getNumSamples(), apres, c, 0, apres.getNumSamples());
    }
    return s;
}
}

TEST (Niveaux, rmsAndSamplePeakAreThoseOfTheSamplesEveryChannelTogether)
{
    const auto sinus = [] (int canaux, double creteDb) { return signaux::sinusParPaliers (canaux, taux, 997.0, { { 2.0, creteDb } }); };
    auto gaucheSeule = sinus (2, -20.0);
    gaucheSeule.clear (1, 0, gaucheSeule.getNumSamples());
    juce::AudioBuffer<float> silence (1, 88200);
    silence.clear();
    struct Cas
    {
        const char* nom;
        juce::AudioBuffer<float> signal;
        double rms, crete; // dB
    };
    const double rien = hote::ResultatsReleves::rien;
    const Cas cas[] = {
        { "a full-scale sine", sinus (1, 0.0), -3.01, 0.0 },
        { "the same in both channels", sinus (2, -6.0), -9.01, -6.0 },
        // A silent channel halves the power: as ACX's meter reads a stereo file, the samples of both.
        { "one channel of two", std::move (gaucheSeule), -26.02, -20.0 },
        { "digital silence", silence, rien, rien },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto n = mesurer (c.signal);
        if (std::isfinite (c.rms))
        {
            EXPECT_NEAR (n.rms, c.rms, 0.01) << "dB RMS";
            EXPECT_NEAR (n.creteEchantillon, c.crete, 0.01) << "dBFS";
        }
        else
        {
            EXPECT_EQ (n.rms, rien);
            EXPECT_EQ (n.creteEchantillon, rien);
            EXPECT_EQ (n.fondBruit, rien);
        }
        EXPECT_NEAR (n.duree, 2.0, 1e-9) << "s";
    }
}

TEST (Niveaux, theNoiseFloorIsTheQuietestHalfSecondAndAShorterQuietGapIsAveragedWithItsSurroundings)
{
    const auto bruit = [] (double s, double db) { return signaux::bruitBlancGaussien (1, taux, s, db); };
    const auto voix = chapitre (taux, 0.0, 2.0, 0.0, -50.0, -20.0);
    struct Cas
    {
        const char* nom;
        juce::AudioBuffer<float> signal;
        double fond, tolerance; // dB
    };
    // 0.3 s at -80 dB within -50 dB: a half second holds 0.2 s of the louder room, 10·log10((0.3·1e-8 + 0.2·1e-5) / 0.5).
    const double gapCourt = 10.0 * std::log10 ((0.3e-8 + 0.2e-5) / 0.5);
    const Cas cas[] = {
        { "a 0.6 s pause of -65 dB between voices", suivi (suivi (voix, bruit (0.6, -65.0)), voix), -65.0, 0.3 },
        { "a 0.3 s pause of -80 dB in -50 dB of room", suivi (suivi (bruit (1.0, -50.0), bruit (0.3, -80.0)), bruit (1.0, -50.0)), gapCourt, 0.3 },
        { "the voice alone, no pause", signaux::sinusParPaliers (1, taux, 220.0, { { 2.0, -17.0 } }), -20.0, 0.05 },
        // Shorter than a window: its whole length is the window.
        { "0.2 s of room", bruit (0.2, -62.0), -62.0, 0.5 },
    };
    for (const auto& c : cas)
        EXPECT_NEAR (mesurer (c.signal).fondBruit, c.fond, c.tolerance) << c.nom;
}

TEST (Niveaux, theRoomToneIsWhatStaysNearTheFloorBeforeTheVoiceAndAfterIt)
{
    struct Cas
    {
        double tete, queue; // s
        double fondDb, voixDb = -20.0;
    };
    const Cas cas[] = {
        { 0.75, 2.0, -70.0 },
        { 0.3, 6.0, -62.0 },
        { 1.2, 0.5, -75.0 },
        { 0.0, 0.0, -70.0 },
        { 0.5, 1.0, -60.0 },
        // A voice 15 dB over a loud room still stands out of it.
        { 0.75, 2.0, -45.0, -30.0 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.tete) + " s, then " + juce::String (c.queue) + " s");
        const auto n = mesurer (chapitre (taux, c.tete, 3.0, c.queue, c.fondDb, c.voixDb));
        // To the 50 ms block the voice starts or ends in.
        EXPECT_NEAR (n.tonTete, c.tete, 0.05) << "s at the head";
        EXPECT_NEAR (n.tonQueue, c.queue, 0.05) << "s at the tail";
        EXPECT_NEAR (n.duree, c.tete + 3.0 + c.queue, 1e-4) << "s";
    }

    // A pause in the middle of the voice, as quiet as the room, is no room tone of the head or tail.
    const auto pause = suivi (suivi (chapitre (taux, 0.6, 1.0, 0.0, -70.0, -20.0), signaux::bruitBlancGaussien (1, taux, 1.5, -70.0)),
                              chapitre (taux, 0.0, 1.0, 2.5, -70.0, -20.0));
    const auto n = mesurer (pause);
    EXPECT_NEAR (n.tonTete, 0.6, 0.05);
    EXPECT_NEAR (n.tonQueue, 2.5, 0.05);
}
}
