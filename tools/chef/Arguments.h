#pragma once

#include "commun/LigneCommande.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace chef
{
/** One `id=value` of a set. */
struct Affectation
{
    juce::String parametre;
    float valeur = 0.0f;
};

/** What a command of the leader asks for, read from its checked command line. */
struct Arguments
{
    double attenteS = 3.0;  // --wait
    int nbInstances = 0;    // --instances: stop waiting once this many are there (0: wait the whole time)
    bool json = false;      // --json
    bool normalise = false; // --normalised
    bool tous = false;      // --all
    juce::String cible;
    std::vector<Affectation> affectations;
};

/** orvane-chef: its commands, with what each takes. */
const outils::Programme& programmeChef();

/** What the line of `list` or `set` asks for, or nothing with the reason in `erreur` (one line). */
std::optional<Arguments> lireArguments (const outils::ArgumentsLus& lus, juce::String& erreur);
}
