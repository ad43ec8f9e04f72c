// Saved state: the framework's binary XML block with an "ORVANE" root and one "PARAM" child
// per parameter. A block that cannot be read changes nothing and reports nothing; a block that
// names only some parameters changes only those.
#include "parametres/Nombre.h"
#include "processor/BornesEtat.h"
#include "processor/OrvaneProcessor.h"

namespace
{
const juce::Identifier cleId ("id");
const juce::Identifier cleValeur ("value");

// Prepares a loaded tree so that replacing the state changes only what the block names and can
// read: children whose value is not a number are dropped (so that parameter keeps its value), and every parameter the block leaves out gets a child
// holding its current value (the framework would otherwise reset it to its default).
void completer (juce::ValueTree& arbre, const juce::AudioProcessorValueTreeState& parametres)
{
    for (int i = arbre.getNumChildren(); --i >= 0;)
    {
        const auto enfant = arbre.getChild (i);
        if (enfant.hasProperty (cleValeur) && ! lireNombre (enfant.getProperty (cleValeur).toString()))
            arbre.removeChild (i, nullptr);
    }

    for (auto* p : parametres.processor.getParameters())
    {
        const auto* parametre = dynamic_cast<const juce::RangedAudioParameter*> (p);
        if (parametre == nullptr || arbre.getChildWithProperty (cleId, parametre->paramID).isValid())
            continue;

        juce::ValueTree enfant ("PARAM");
        enfant.setProperty (cleId, parametre->paramID, nullptr);
        enfant.setProperty (cleValeur, parametre->convertFrom0to1 (parametre->getValue()), nullptr);
        arbre.appendChild (enfant, nullptr);
    }
}
}

void OrvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto copie = parametres.copyState();
    if (const auto xml = copie.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Bounded before anything parses it: a block from a damaged or hostile project must not take
    // the host's stack or its message thread. The size may be negative: JUCE's VST3 wrapper
    // passes what is left of the block once it has taken off its own trailer.
    if (! etatLisibleSansRisque (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    const auto type = parametres.state.getType();
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (type.toString()))
        return;

    // The root keeps its own spelling, whatever the case the block used, so the next save is canonical.
    juce::ValueTree arbre (type);
    arbre.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);
    completer (arbre, parametres);
    parametres.replaceState (arbre);
}
