#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace hote
{
/** The plug-in formats the host loads, told apart by the module's extension. */
enum class Format
{
    vst3,
    lv2
};

std::optional<Format> formatDuModule (const juce::File& chemin);
std::optional<Format> formatNomme (const juce::String& nom); // "vst3" or "lv2"
const char* nomFormat (Format format);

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

/** The plug-ins an LV2 bundle declares in its manifest, by URI. */
juce::StringArray urisDuPaquet (const juce::File& paquet);

/** Loads the module's first effect through JUCE's hosting of its format (a .vst3 module or a .lv2
    bundle), as a DAW would, and creates an instance for the given rate and block size. Returns
    null with `erreur` set on failure. */
std::unique_ptr<juce::AudioPluginInstance> chargerModule (const juce::File& chemin, double tauxEchantillonnage,
                                                          int tailleBloc, juce::String& erreur);

/** Prepares the instance, then lets it run once (see `tourner`), which is how an LV2 plug-in
    reports its latency (on its latency port, after a run). */
void preparer (juce::AudioPluginInstance& instance, double tauxEchantillonnage, int tailleBloc);

/** Runs the instance over a block of no samples and lets the message loop run: an LV2 plug-in
    and its host trade parameter values and latency only while it runs, a VST3 one and its host
    through messages. */
void tourner (juce::AudioPluginInstance& instance);

/** Lets the message loop run so that asynchronous notifications from the module (a latency
    change, for one) reach the host side. */
void pomperMessages (int millisecondes = 50);

/** Finds the hosted parameter whose plug-in-side ID is `id` (the host sees IDs derived from the
    plug-in's text IDs). */
juce::AudioProcessorParameter* trouverParametre (juce::AudioPluginInstance& instance, const juce::String& id);
}
