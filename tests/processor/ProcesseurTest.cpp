// The processor's block path: chunks, channels, the parameter snapshot, the transport reset of
// the counters, and no allocation on the audio thread.
#include "helpers/CompteurAllocations.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The generator has a fixed seed, so two calls with the same arguments give identical signals and
// outputs can be compared sample by sample. The channel number shifts the phase, which keeps the
// channels different. Peaks come close to `niveau`, above full scale by default.
juce::AudioBuffer<float> programme (int canaux, int n, float niveau = 1.5f)
{
    juce::AudioBuffer<float> b (canaux, n);
    juce::Random aleatoire (3);
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, niveau * (float) std::sin (0.05 * i + c) * (aleatoire.nextFloat() * 0.5f + 0.5f));
    return b;
}

// Feeds `signal` in blocks of the given sizes, cycling through them.
juce::AudioBuffer<float> traiter (OrvaneProcessor& p, const juce::AudioBuffer<float>& signal, std::vector<int> tailles)
{
    // Works on a copy, so the caller still has the input to compare with.
    juce::AudioBuffer<float> sortie (signal);
    juce::MidiBuffer midi;
    size_t t = 0;
    for (int debut = 0; debut < signal.getNumSamples();)
    {
        // The last block is cut to what remains: 5000 samples in blocks of 256 make 19 full blocks
        // and one of 136. A size of 0 must not be passed, or the loop would not advance.
        const int n = std::min (tailles[t++ % tailles.size()], signal.getNumSamples() - debut);
        // A view onto the memory of `sortie`, not a copy: what processBlock writes lands directly
        // in the result.
        juce::AudioBuffer<float> vue (sortie.getArrayOfWritePointers(), sortie.getNumChannels(), debut, n);
        p.processBlock (vue, midi);
        debut += n;
    }
    return sortie;
}

// A play head the test can set by hand. With `position` false it returns no position at all, as a
// host may do, which is different from reporting a stopped transport.
struct TeteDeLecture : juce::AudioPlayHead
{
    bool joue = false;
    bool position = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! position)
            return {};
        PositionInfo info;
        info.setIsPlaying (joue);
        return info;
    }
};

// One loud block (an over event), then enough silence for the event to end.
void compterUnDepassement (OrvaneProcessor& p)
{
    auto bloc = programme (2, 256, 2.0f);
    juce::AudioBuffer<float> silence (2, 1024);
    silence.clear();
    juce::MidiBuffer midi;
    p.processBlock (bloc, midi);
    p.processBlock (silence, midi);
}
}

TEST (BlockPath, unpreparedProcessorPassesAudioThrough)
{
    OrvaneProcessor p;
    const auto entree = programme (2, 300);
    const auto sortie = traiter (p, entree, { 300 });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (sortie.getSample (c, i), entree.getSample (c, i));
}

TEST (BlockPath, preparationReportsTheEnginesLatency)
{
    OrvaneProcessor p;
    // The rates go up and then down on the same instance, so a latency left over from an earlier
    // preparation would show.
    for (double taux : { 44100.0, 96000.0, 48000.0 })
    {
        p.prepareToPlay (taux, tailleBlocHote);
        EXPECT_EQ (p.getLatencySamples(), p.moteur.latence.load());
        EXPECT_GT (p.getLatencySamples(), 0);
    }
}

TEST (BlockPath, blocksLongerThanPreparedGiveTheSameOutputAsSeparateBlocks)
{
    const auto entree = programme (2, 5000);
    OrvaneProcessor enUnBloc, enMorceaux;
    // Both instances are prepared for 256, so the one that receives 5000 samples at once has to
    // cut them itself, and with the same result to the bit.
    enUnBloc.prepareToPlay (48000.0, 256);
    enMorceaux.prepareToPlay (48000.0, 256);
    const auto a = traiter (enUnBloc, entree, { 5000 });
    const auto b = traiter (enMorceaux, entree, { 256 });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST (BlockPath, monoInputProcessesOneChannelAndSilencesTheOthers)
{
    OrvaneProcessor p;
    // The layout has to be set before the preparation, which then gives the engine a single
    // channel.
    ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    p.prepareToPlay (48000.0, tailleBlocHote);
    EXPECT_EQ (p.moteur.getNbCanaux(), 1);
    // The buffer has more channels than the layout, and all of them hold signal. Whatever the
    // processor left in channels 1 and 2 would be heard, so they must come back silent.
    auto bloc = programme (3, tailleBlocHote);
    juce::MidiBuffer midi;
    p.processBlock (bloc, midi);
    EXPECT_EQ (bloc.getMagnitude (1, 0, tailleBlocHote), 0.0f);
    EXPECT_EQ (bloc.getMagnitude (2, 0, tailleBlocHote), 0.0f);
}

TEST (BlockPath, emptyBlockAndDeltaAtOneHalfChangeNothing)
{
    OrvaneProcessor avecDemi, sansDelta;
    avecDemi.prepareToPlay (48000.0, tailleBlocHote);
    sansDelta.prepareToPlay (48000.0, tailleBlocHote);
    // A delta raw value of exactly 0.5 is off (the switch is on only above it).
    avecDemi.parametres.getRawParameterValue ("delta")->store (0.5f);

    juce::AudioBuffer<float> vide (2, 0);
    juce::MidiBuffer midi;
    // The empty block comes before the signal, so that any state it moved would alter the output
    // compared below.
    avecDemi.processBlock (vide, midi);

    const auto entree = programme (2, 2048);
    const auto a = traiter (avecDemi, entree, { tailleBlocHote });
    const auto b = traiter (sansDelta, entree, { tailleBlocHote });
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));
}

TEST (BlockPath, startOfPlaybackResetsTheCountersOnce)
{
    OrvaneProcessor p;
    TeteDeLecture tete;
    p.setPlayHead (&tete);
    p.prepareToPlay (48000.0, 256);
    auto& m = p.moteur.mesures;

    struct Etape
    {
        const char* quoi;
        bool joue;
        bool position;
        bool remisAZero;
    };
    // Only the passage from not playing to playing resets. A missing position counts as not
    // playing, so its return while `joue` is still true is a new start and resets again.
    const Etape etapes[] = {
        { "stopped", false, true, false },
        { "playback starts", true, true, true },
        { "still playing", true, true, false },
        { "stops", false, true, false },
        { "starts again", true, true, true },
        { "no position: not playing", true, false, false },
        { "position back, playing", true, true, true },
    };
    for (const auto& e : etapes)
    {
        // Runs while the play head still shows the previous step, so the change of transport falls
        // on the silent block below and not on these. It also makes sure the count is above 0,
        // without which a reset could not be seen.
        compterUnDepassement (p);
        ASSERT_GT (m.depassements.load(), 0);
        tete.joue = e.joue;
        tete.position = e.position;
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        const int avant = m.depassements.load();
        juce::MidiBuffer midi;
        p.processBlock (silence, midi);
        EXPECT_EQ (m.depassements.load(), e.remisAZero ? 0 : avant) << e.quoi;
    }

    // The last step left the transport playing; once the play head is gone, the count must simply
    // stay.
    p.setPlayHead (nullptr);
    compterUnDepassement (p);
    const int avant = m.depassements.load();
    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    juce::MidiBuffer midi;
    p.processBlock (silence, midi);
    EXPECT_EQ (m.depassements.load(), avant) << "without a play head nothing resets the counters";
}

TEST (BlockPath, processBlockAllocatesNothing)
{
    OrvaneProcessor p;
    TeteDeLecture tete;
    // Playing from the first block, so the reset of the counters is among the paths that are
    // measured.
    tete.joue = true;
    p.setPlayHead (&tete);
    p.prepareToPlay (48000.0, tailleBlocHote);
    p.controleurAuto.clic (p.parametres); // listening: the capture hand-off runs too
    ASSERT_EQ (p.controleurAuto.lireEtat(), mirelda::autoreglage::Auto::Ecoute);

    auto signal = programme (2, 48000, 2.0f);
    juce::MidiBuffer midi;
    int allocations = 0;
    // Lengths from a single sample to 4096, each processed and then bypassed, so the switch
    // between the two paths is measured at every size.
    for (const int n : { 512, 1500, 1, 512, 4096, 333 })
        for (const bool contourne : { false, true })
        {
            // The view is built before the counter, so the count covers the processing call and
            // nothing the test itself does.
            juce::AudioBuffer<float> vue (signal.getArrayOfWritePointers(), 2, 0, n);
            CompteurAllocations compteur;
            if (contourne)
                p.processBlockBypassed (vue, midi);
            else
                p.processBlock (vue, midi);
            allocations += compteur.nombre();
        }
    EXPECT_EQ (allocations, 0) << "allocations on the audio thread";
    p.controleurAuto.clic (p.parametres);
}

TEST (BlockPath, nonFiniteInputNeverReachesTheHostProcessedOrBypassed)
{
    // Processed, bypassed, and crossfading between the two: the bypass's delay line carries the
    // raw input, so it must clean it as the engine does.
    OrvaneProcessor p;
    p.prepareToPlay (48000.0, tailleBlocHote);
    auto signal = programme (2, 48000);
    // The step of 997 is odd, so bad samples alternate between channels: NaN at 100 in channel 0,
    // minus infinity at 1097 in channel 1, and so on.
    for (int i = 100; i < signal.getNumSamples(); i += 997)
        signal.setSample (i % 2, i, (i / 997) % 2 == 0 ? std::nanf ("") : -INFINITY);

    juce::MidiBuffer midi;
    int nonFinis = 0;
    for (int debut = 0, bloc = 0; debut + tailleBlocHote <= signal.getNumSamples(); debut += tailleBlocHote, ++bloc)
    {
        juce::AudioBuffer<float> vue (signal.getArrayOfWritePointers(), 2, debut, tailleBlocHote);
        // Changes path every five blocks: 0 to 4 processed, 5 to 9 bypassed, then back, which
        // brings in the crossfade in both directions.
        if ((bloc / 5) % 2 == 1)
            p.processBlockBypassed (vue, midi);
        else
            p.processBlock (vue, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tailleBlocHote; ++i)
                nonFinis += std::isfinite (vue.getSample (c, i)) ? 0 : 1;
    }
    EXPECT_EQ (nonFinis, 0) << "non-finite samples sent to the host";
}

TEST (Shell, acceptsExactlyMonoToMonoAndStereoToStereo)
{
    OrvaneProcessor p;
    using S = juce::AudioChannelSet;
    struct Cas
    {
        S entree, sortie;
        bool accepte;
    };
    // Input and output must match and be mono or stereo. Matching is not enough, as the LCR and
    // 5.1 rows show.
    const Cas cas[] = {
        { S::mono(), S::mono(), true },
        { S::stereo(), S::stereo(), true },
        { S::mono(), S::stereo(), false },
        { S::stereo(), S::mono(), false },
        { S::disabled(), S::stereo(), false },
        { S::disabled(), S::disabled(), false },
        { S::createLCR(), S::createLCR(), false },
        { S::create5point1(), S::create5point1(), false },
    };
    for (const auto& c : cas)
        EXPECT_EQ (p.checkBusesLayoutSupported ({ { c.entree }, { c.sortie } }), c.accepte)
            << c.entree.getDescription() << " -> " << c.sortie.getDescription();
}

TEST (Shell, programInterfaceIsInertAndThereIsNoTail)
{
    OrvaneProcessor p;
    EXPECT_EQ (p.getName(), "Orvane");
    EXPECT_EQ (p.getNumPrograms(), 1);
    // Neither the out-of-range index nor the rename may have an effect: the program stays 0 and
    // its name stays empty.
    p.setCurrentProgram (5);
    p.changeProgramName (0, "Master");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (7), "");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
}

TEST (Shell, theNetworkMemberAnnouncesTheVersionTheModulesAreBuiltWith)
{
    // The build's one version: what JUCE writes into the VST3 and LV2 modules, and what the
    // instance tells the leader.
    OrvaneProcessor p;
    // Two macros must agree with the member, so the version announced on the network cannot drift
    // from the one in the modules.
    EXPECT_EQ (p.membre.version, juce::String (JucePlugin_VersionString));
    EXPECT_EQ (p.membre.version, juce::String (ORVANE_VERSION));
}
