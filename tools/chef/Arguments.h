#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace chef
{
enum class Commande
{
    vue,     // no command: the live view
    liste,   // list
    regler,  // set
    aide,    // --help or -h anywhere
    version  // --version anywhere
};

/** One `id=value` of a set. */
struct Affectation
{
    juce::String parametre;
    float valeur = 0.0f;
};

/** The command line, read and checked in one place. */
struct Arguments
{
    Commande commande = Commande::vue;
    double attenteS = 3.0; // --wait
    int nbInstances = 0;   // --instances: stop waiting once this many are there (0: wait the whole time)
    bool json = false;     // --json
    bool normalise = false; // --normalised
    bool tous = false;     // --all
    juce::String cible;
    std::vector<Affectation> affectations;
};

/** The arguments, or nothing with the reason in `erreur` (one line). */
std::optional<Arguments> lireArguments (int argc, const char* const* argv, juce::String& erreur);

juce::String usage();
}
