#pragma once

#include "autoreglage/Auto.h"
#include "engine/Moteur.h"
#include "parametres/Parametres.h"
#include "processor/Contournement.h"
#include "reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The type of the saved state's root element, and the value tree's identifier. */
inline constexpr const char* typeEtat = "ORVANE";

/** The object the host creates for each instance: the root that owns the parameters and,
    through them, everything else of the instance. */
class OrvaneProcessor : public juce::AudioProcessor
{
public:
    OrvaneProcessor();
    ~OrvaneProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Passes the host's track name on to the network (message thread). */
    void updateTrackProperties (const TrackProperties& proprietes) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState parametres;
    Moteur moteur;

private:
    /** The block path shared by the processed and the bypassed calls. */
    void traiterBloc (juce::AudioBuffer<float>& buffer, bool contourne) noexcept;

    /** The main input bus's channel count, limited to what the engine processes (1 or 2). */
    int canauxTraites() const noexcept;

    /** Resets the over counters when the host's transport starts playing. */
    void verifierTransport() noexcept;

    Contournement contournement;
    bool enLecture = false; // whether the transport was playing at the previous block (audio thread)

    // Raw (plain) values of the five parameters, read once per block on the audio thread.
    std::atomic<float>* entree = nullptr;
    std::atomic<float>* plafond = nullptr;
    std::atomic<float>* caractere = nullptr;
    std::atomic<float>* douceur = nullptr;
    std::atomic<float>* delta = nullptr;

public:
    // The instance on the network. After the parameters: its thread reads them until it ends.
    mirelda::reseau::Membre membre { "Orvane", "plugin", ORVANE_VERSION };

    // Last, so that it is destroyed first: its timer stops and its worker is joined while the
    // engine and the parameters it writes still exist.
    mirelda::autoreglage::Auto controleurAuto;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneProcessor)
};
