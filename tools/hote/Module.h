#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hote
{
/** One class registered in a VST3 module's factory, as the module itself declares it. */
struct ClasseVst3
{
    juce::String nom, categorie, sousCategories, vendeur, version, versionSdk;
    juce::uint8 identifiant[16] {};
    juce::uint32 drapeaux = 0;
    int cardinalite = 0;
};

/** What a VST3 module's factory says of its maker and classes. */
struct Usine
{
    juce::String vendeur, adresseWeb, courriel;
    juce::int32 drapeaux = 0;
    std::vector<ClasseVst3> classes;
};

/** Reads the factory of the module at `chemin` (a .vst3 bundle) as a host does, before any instance
    exists. Fails with a message when the module cannot be loaded or has no factory. */
juce::Result lireUsine (const juce::File& chemin, Usine& usine);

/** Loads the module's first effect through JUCE's VST3 hosting, as a DAW would, and creates an
    instance for the given rate and block size. Returns null with `erreur` set on failure. */
std::unique_ptr<juce::AudioPluginInstance> chargerModule (const juce::File& chemin, double tauxEchantillonnage,
                                                          int tailleBloc, juce::String& erreur);

/** Lets the message loop run so that asynchronous notifications from the module (a latency
    change, for one) reach the host side. */
void pomperMessages (int millisecondes = 50);

/** Finds the hosted parameter whose plug-in-side ID is `id` (the host sees IDs as numbers derived
    from the plug-in's text IDs). */
juce::AudioProcessorParameter* trouverParametre (juce::AudioPluginInstance& instance, const juce::String& id);
}
