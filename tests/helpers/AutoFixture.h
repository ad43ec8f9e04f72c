#pragma once

// A controller driven the way the editor, the host and the audio thread drive it, with no GUI:
// clicks and timer ticks are direct calls, the clock is set by hand and the analysis is a fake
// that the test controls.
#include "autoreglage/Auto.h"
#include "engine/BlocHote.h"
#include "helpers/Attente.h"
#include "parametres/TexteFrancais.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using mirelda::autoreglage::Auto;
using mirelda::autoreglage::Resultat;

/** The refusal when the capture heard nothing. */
inline const char* const heardNothing =
    "Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto.";

inline const char* stateName (Auto::Etat etat)
{
    static const char* const names[] = { "Repos", "Ecoute", "Calcul", "Applique", "Echec" };
    return names[(int) etat];
}

class AutoFixture : public ::testing::Test
{
protected:
    // At 1000 Hz the capture holds 6000 samples and two seconds are 2000: tests stay short.
    static constexpr double lowRate = 1000.0;
    static constexpr int lowCapacity = 6000;

    AutoFixture()
    {
        controller.horloge = [this] { return nowMs; };
    }

    void prepare (double rate = lowRate, int inputChannels = 2) { controller.dimensionnerCapture (rate, inputChannels); }
    void click() { controller.clic (processor.parametres); }
    void tick() { controller.timerCallback(); }
    Auto::Etat state() const { return controller.lireEtat(); }

    /** Feeds `samples` samples at a constant level to the capture, in blocks as a host would. */
    void play (int samples, float level = 0.5f, int channels = 2, int blockSize = tailleBlocHote)
    {
        juce::AudioBuffer<float> block (channels, blockSize);

        for (int left = samples; left > 0; left -= blockSize)
        {
            block.setSize (channels, std::min (blockSize, left), false, false, true);

            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), level, block.getNumSamples());

            controller.capturer (block);
        }
    }

    /** An analysis that keeps a copy of what it was given and answers `answer`. */
    void installRecordingAnalysis (Resultat answer = {})
    {
        controller.analyse = [this, answer] (const juce::AudioBuffer<float>& capture, double rate) {
            heard.makeCopyOf (capture);
            heardRate = rate;
            return answer;
        };
    }

    /** As above, but the analysis waits until the test calls `releaseAnalysis`. */
    void installBlockingAnalysis (Resultat answer = {})
    {
        installRecordingAnalysis (std::move (answer));
        auto recording = controller.analyse;
        controller.analyse = [recording, gate = gate.get_future().share()] (const juce::AudioBuffer<float>& capture, double rate) {
            gate.wait();
            return recording (capture, rate);
        };
    }

    void releaseAnalysis() { gate.set_value(); }

    /** Ticks until the worker's result has been taken in (bounded, so a hang fails the test). */
    void tickUntilAnalysisEnds()
    {
        ASSERT_TRUE (waitUntil ([this] { tick(); return state() != Auto::Calcul; })) << "the analysis never ended";
    }

    /** Click, capture a full six seconds at a constant level, and start the analysis. */
    void listenUntilAnalysing()
    {
        click();
        play (controller.lireCapacite());
        tick();
        ASSERT_EQ (state(), Auto::Calcul) << "expected the analysis to start, state is " << stateName (state());
    }

    float raw (const char* id) const { return processor.parametres.getRawParameterValue (id)->load(); }

    void setByHand (const char* id, float value) { ecrireParametre (*processor.parametres.getParameter (id), value); }

    // Everything the controller and its worker use outlives the controller, as the processor
    // does when it owns it.
    OrvaneProcessor processor;
    double nowMs = 1000.0;
    juce::AudioBuffer<float> heard;
    double heardRate = 0.0;
    Auto controller;
    // Destroyed before the controller: a test that ends early still lets a blocked worker finish.
    std::promise<void> gate;
};
