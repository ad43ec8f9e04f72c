/*
 * Gives a parameter tree the audio processor it must be attached to, with no sound processing
 * behind it. The processing, program and state overrides are empty or return fixed values, so the
 * state tree is the only part that holds anything. Callers reach the parameters through that
 * public member, and saving or restoring through the processor's own state calls carries nothing.
 */
#pragma once

#include "parametres/Parametres.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace hote
{
/** The plug-in's parameters without the plug-in: the controller writes them, limited and
    snapped, exactly as it writes the real ones. */
class ParametresSeuls : public juce::AudioProcessor
{
public:
    /* The base processor is complete before this member is built, which lets the tree register its
       parameters on it. The null argument is the undo manager, so changes are not undoable. */
    ParametresSeuls() : etat (*this, nullptr, "Parametres", creerDisposition()) {}

    const juce::String getName() const override { return "Orvane"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState etat;
};
}
