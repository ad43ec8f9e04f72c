/*
 * Runs the plug-in's audio path and answers the host's questions about it. Both block callbacks go
 * through traiterBloc, which captures the input, follows the transport, takes one snapshot of the
 * parameters and sends the samples in chunks through the engine, with a bypass step on each side.
 * prepareToPlay has to come first: until the engine is prepared, blocks leave traiterBloc
 * unprocessed. The constructor fetches the parameter pointers that the audio path then reads, and
 * enLecture carries the transport's state from one block to the next.
 */
#include "processor/OrvaneProcessor.h"

#include "editor/OrvaneEditor.h"

#include "autoreglage/Analyse.h"
#include "processor/LienReseau.h"

OrvaneProcessor::OrvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)),
      parametres (*this, nullptr, typeEtat, createParameterLayout())
{
    // Looked up by ID once, here, so that the audio thread only loads atomics. The tree owns them:
    // the pointers hold as long as `parametres` does.
    entree = parametres.getRawParameterValue (ids::entree);
    plafond = parametres.getRawParameterValue (ids::plafond);
    caractere = parametres.getRawParameterValue (ids::caractere);
    douceur = parametres.getRawParameterValue (ids::douceur);
    delta = parametres.getRawParameterValue (ids::delta);

    controleurAuto.analyse = mirelda::autoreglage::analyser;
    // Starts the member's thread, which reads the parameters, so it comes once they are all in
    // place.
    lierMembre (membre, parametres);
}

OrvaneProcessor::~OrvaneProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OrvaneProcessor::createParameterLayout() { return creerDisposition(); }

const juce::String OrvaneProcessor::getName() const { return "Orvane"; }

void OrvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that announces 0 or 16 samples still gets an engine prepared for 32.
    const int tailleBloc = std::max (samplesPerBlock, 32);
    moteur.preparer (sampleRate, tailleBloc, canauxTraites());
    // Takes its rate, latency and block size from the engine, so the engine must be prepared
    // first.
    contournement.preparer (moteur.getTauxEchantillonnage(), moteur.latence.load (std::memory_order_relaxed), moteur.getTailleBlocMax());

    // The host is told only of a latency that differs from the one it already has.
    if (const int latence = moteur.latence.load (std::memory_order_relaxed); latence != getLatencySamples())
        setLatencySamples (latence);

    controleurAuto.dimensionnerCapture (sampleRate, getTotalNumInputChannels());
}

void OrvaneProcessor::releaseResources() {}

void OrvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    traiterBloc (buffer, false);
}

void OrvaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    traiterBloc (buffer, true);
}

int OrvaneProcessor::canauxTraites() const noexcept
{
    // Without an input bus the count is 0, which the limit raises to 1.
    const auto* busEntree = getBus (true, 0);
    return juce::jlimit (1, 2, busEntree != nullptr ? busEntree->getNumberOfChannels() : 0);
}

void OrvaneProcessor::traiterBloc (juce::AudioBuffer<float>& buffer, bool contourne) noexcept
{
    juce::ScopedNoDenormals sansDenormaux;

    const int nbCanaux = canauxTraites();
    const int n = buffer.getNumSamples();
    // Channels past the processed ones would otherwise reach the output with whatever the host
    // left there. This comes before the early return, so they are silent even when the engine is
    // not ready.
    for (int canal = nbCanaux; canal < buffer.getNumChannels(); ++canal)
        buffer.clear (canal, 0, n);

    // Before the engine's turn, because the engine is given this same buffer to work on.
    controleurAuto.capturer (buffer);
    verifierTransport();

    Reglages reglages;
    reglages.entree = entree->load (std::memory_order_relaxed);
    reglages.plafond = plafond->load (std::memory_order_relaxed);
    reglages.caractere = caractere->load (std::memory_order_relaxed);
    reglages.douceur = douceur->load (std::memory_order_relaxed);
    reglages.delta = delta->load (std::memory_order_relaxed) > 0.5f;

    // The smallest of the three counts, so no channel is touched that the engine, the bus or this
    // buffer lacks.
    const int c = std::min ({ moteur.getNbCanaux(), nbCanaux, buffer.getNumChannels() });
    if (! moteur.estPrepare() || n < 1 || c < 1)
        return;

    // Hosts may send more than they announced: the engine's buffers are sized for its maximum,
    // so longer blocks go through in chunks of that size.
    const int tailleMax = moteur.getTailleBlocMax();
    // With a maximum of 512, a block of 1200 goes through as 512, 512 and 176, all with the same
    // settings.
    for (int debut = 0; debut < n; debut += tailleMax)
    {
        const int taille = std::min (n - debut, tailleMax);
        float* canaux[2] = { buffer.getWritePointer (0) + debut, c >= 2 ? buffer.getWritePointer (1) + debut : nullptr };
        // The bypass sees the samples before the engine and again after it. The engine runs on
        // bypassed blocks too; only the last call is told which kind this is.
        contournement.memoriser (canaux, c, taille);
        moteur.traiter (canaux, c, taille, reglages);
        contournement.restituer (canaux, c, taille, contourne);
    }
}

void OrvaneProcessor::verifierTransport() noexcept
{
    // No play head, or one without a position, counts as stopped.
    bool joue = false;
    if (auto* tete = getPlayHead())
        if (const auto position = tete->getPosition())
            joue = position->getIsPlaying();

    // Only the change from stopped to playing resets the counters, so they add up for as long as
    // playback lasts.
    if (joue && ! enLecture)
        moteur.mesures.remettreCompteursAZero();
    enLecture = joue;
}

double OrvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrvaneProcessor::acceptsMidi() const { return false; }
bool OrvaneProcessor::producesMidi() const { return false; }
bool OrvaneProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrvaneProcessor::createEditor()
{
    return new OrvaneEditor ({ *this, parametres, moteur.mesures, moteur.latence, moteur.nbEtages, controleurAuto });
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

    // Input and output must match because one buffer and one channel count serve both; a disabled
    // main bus has size 0 and is refused.
    if (entreeBus != sortieBus || entreeBus.size() == 0)
        return false;

    return entreeBus == juce::AudioChannelSet::mono() || entreeBus == juce::AudioChannelSet::stereo();
}

void OrvaneProcessor::updateTrackProperties (const TrackProperties& proprietes)
{
    // An empty name leaves the member with the track name it had.
    if (proprietes.name.isNotEmpty())
        membre.changerPiste (proprietes.name);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaneProcessor();
}
