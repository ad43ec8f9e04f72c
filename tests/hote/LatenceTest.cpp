// Latency and bypass of the built module in either format, as a latency-compensating host sees them.
#include "hote/Fichiers.h"
#include "hote/hebergement/Module.h"

#include <gtest/gtest.h>

namespace
{
// Runs `entree` through the instance in blocks; `avantBloc` may change parameters between blocks.
juce::AudioBuffer<float> traiter (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& entree, int bloc,
                                  const std::function<void (int64_t)>& avantBloc = {})
{
    juce::AudioBuffer<float> sortie (entree);
    juce::AudioBuffer<float> morceau (entree.getNumChannels(), bloc);
    juce::MidiBuffer midi;
    for (int debut = 0; debut < entree.getNumSamples(); debut += bloc)
    {
        const int n = std::min (bloc, entree.getNumSamples() - debut);
        if (avantBloc)
            avantBloc (debut);
        morceau.setSize (entree.getNumChannels(), n, false, false, true);
        for (int c = 0; c < entree.getNumChannels(); ++c)
            morceau.copyFrom (c, 0, entree, c, debut, n);
        instance.processBlock (morceau, midi);
        for (int c = 0; c < entree.getNumChannels(); ++c)
            sortie.copyFrom (c, debut, morceau, c, 0, n);
    }
    return sortie;
}

juce::AudioBuffer<float> sinusCalme (double taux, int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        b.setSample (0, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / taux)));
        b.setSample (1, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * i / taux + 1.0)));
    }
    return b;
}

// Largest |sortie[i + latence] - entree[i]| over the samples both cover.
float ecartRetarde (const juce::AudioBuffer<float>& entree, const juce::AudioBuffer<float>& sortie, int latence, int depuis = 0)
{
    float ecart = 0.0f;
    for (int c = 0; c < entree.getNumChannels(); ++c)
        for (int i = depuis; i + latence < sortie.getNumSamples(); ++i)
            ecart = std::max (ecart, std::abs (sortie.getSample (c, i + latence) - entree.getSample (c, i)));
    return ecart;
}
}

class LatenceModule : public ParFormat
{};
INSTANTIATE_TEST_SUITE_P (Formats, LatenceModule, formats, nomDuFormat);

TEST_P (LatenceModule, hostSeesTheEnginesWholeLatencyAtEveryRate)
{
    // Look-ahead max(8, round(1.5 ms)) + 129 + the whole part of the oversampler's latency
    // (64.25 samples at x8, 59.5 at x4, 49 at x2, none at x1).
    const std::pair<double, int> attendus[] = {
        { 44100.0, 66 + 129 + 64 },
        { 48000.0, 72 + 129 + 64 },
        { 88200.0, 132 + 129 + 59 },
        { 96000.0, 144 + 129 + 59 },
        { 176400.0, 265 + 129 + 49 },
        { 192000.0, 288 + 129 + 49 },
        { 384000.0, 576 + 129 + 0 },
        { 8000.0, 12 + 129 + 64 },
    };
    auto instance = chargerConstruit (GetParam(), 48000.0, tailleBlocHote);
    ASSERT_NE (instance, nullptr);
    for (const auto& [taux, latence] : attendus)
    {
        hote::preparer (*instance, taux, tailleBlocHote);
        EXPECT_EQ (instance->getLatencySamples(), latence) << "at " << taux << " Hz";
        instance->releaseResources();
    }
}

TEST_P (LatenceModule, impulseUnderTheCeilingComesOutExactlyOneLatencyLate)
{
    auto instance = chargerConstruit (GetParam(), 48000.0, 256);
    ASSERT_NE (instance, nullptr);
    hote::preparer (*instance, 48000.0, 256);
    const int latence = instance->getLatencySamples();

    juce::AudioBuffer<float> impulsion (2, 4096);
    impulsion.clear();
    impulsion.setSample (0, 1000, 0.25f);
    impulsion.setSample (1, 1000, -0.25f);
    const auto sortie = traiter (*instance, impulsion, 256);
    EXPECT_EQ (sortie.findMinMax (0, 0, sortie.getNumSamples()).getEnd(), sortie.getSample (0, 1000 + latence));
    // The band-limiting filters spread an impulse a little; its centre stays put.
    EXPECT_NEAR (sortie.getSample (0, 1000 + latence), 0.25f, 0.025f);
    EXPECT_NEAR (sortie.getSample (1, 1000 + latence), -0.25f, 0.025f);
}

TEST_P (LatenceModule, bypassKeepsTheLatencySoTogglingNeverShiftsTheTrack)
{
    const double taux = 48000.0;
    auto instance = chargerConstruit (GetParam(), taux, 480);
    ASSERT_NE (instance, nullptr);
    hote::preparer (*instance, taux, 480);
    const int latence = instance->getLatencySamples();
    auto* bypass = instance->getParameters()[vst3() ? 5 : 0];
    ASSERT_EQ (bypass->getName (32), "Bypass");

    const auto entree = sinusCalme (taux, 48000);

    // Bypassed from the start: the input itself, exactly, one latency late.
    bypass->setValueNotifyingHost (1.0f);
    const auto contourne = traiter (*instance, entree, 480);
    EXPECT_EQ (ecartRetarde (entree, contourne, latence, 0), 0.0f);

    // Toggled every 100 ms mid-stream: the signal stays where it was, with no jump at the switches.
    // (The filters ring for a few samples at the abrupt start of the file, which is processed.)
    hote::preparer (*instance, taux, 480);
    const auto bascule = traiter (*instance, entree, 480, [&] (int64_t debut) { bypass->setValueNotifyingHost ((debut / 4800) % 2 == 0 ? 0.0f : 1.0f); });
    EXPECT_LT (ecartRetarde (entree, bascule, latence, 48), 1e-3f);
    bypass->setValueNotifyingHost (0.0f);
}
