#include "processor/OrvaneProcessor.h"

OrvaneProcessor::OrvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)),
      parametres (*this, nullptr, typeEtat, createParameterLayout())
{
    entree = parametres.getRawParameterValue (ids::entree);
    plafond = parametres.getRawParameterValue (ids::plafond);
    caractere = parametres.getRawParameterValue (ids::caractere);
    douceur = parametres.getRawParameterValue (ids::douceur);
    delta = parametres.getRawParameterValue (ids::delta);
}

OrvaneProcessor::~OrvaneProcessor() = default;

const juce::String OrvaneProcessor::getName() const { return "Orvane"; }

void OrvaneProcessor::prepareToPlay (double, int) {}

void OrvaneProcessor::releaseResources() {}

void OrvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals sansDenormaux;

    const auto* busEntree = getBus (true, 0);
    const int nbCanauxTraites = juce::jlimit (1, 2, busEntree != nullptr ? busEntree->getNumberOfChannels() : 0);
    const int n = buffer.getNumSamples();

    for (int canal = nbCanauxTraites; canal < buffer.getNumChannels(); ++canal)
        buffer.clear (canal, 0, n);
}

double OrvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrvaneProcessor::acceptsMidi() const { return false; }
bool OrvaneProcessor::producesMidi() const { return false; }
bool OrvaneProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrvaneProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool OrvaneProcessor::hasEditor() const { return true; }

// The program interface is inert: one unnamed program, which cannot be changed or renamed.
int OrvaneProcessor::getNumPrograms() { return 1; }
int OrvaneProcessor::getCurrentProgram() { return 0; }
void OrvaneProcessor::setCurrentProgram (int) {}
const juce::String OrvaneProcessor::getProgramName (int) { return {}; }
void OrvaneProcessor::changeProgramName (int, const juce::String&) {}

bool OrvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto entreeBus = layouts.getMainInputChannelSet();
    const auto sortieBus = layouts.getMainOutputChannelSet();

    if (entreeBus != sortieBus || entreeBus.size() == 0)
        return false;

    return entreeBus == juce::AudioChannelSet::mono() || entreeBus == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaneProcessor();
}
