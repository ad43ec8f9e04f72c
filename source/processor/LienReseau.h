#pragma once

#include "reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What an instance shows of itself on the network and takes from it: the parameter report its
// member sends, and the leader's requests, applied as the host's own edits would be.

/** One object per ranged parameter of `processeur`, in index order: "id", "nom", "valeur",
    "brut", "texte", "pas". Safe on any thread: it only reads the parameters. */
juce::var rapportParametres (const juce::AudioProcessor& processeur);

/** Hands `membre` the host's name and the parameter callbacks over `parametres`, then starts
    its thread at low priority, in any process but the LV2 build step's. */
void lierMembre (mirelda::reseau::Membre& membre, juce::AudioProcessorValueTreeState& parametres);
