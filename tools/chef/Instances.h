#pragma once

#include "reseau/Chef.h"

#include <optional>
#include <vector>

// The leader's records as the commands show and target them: read defensively (a record's
// fields come from any local process), numbered by one rule.
namespace chef
{
struct Arguments;

struct Parametre
{
    juce::String id, nom, texte;
    std::optional<float> valeur, brut, pas;
};

struct Instance
{
    int numero = 0;
    const mirelda::reseau::Chef::Client* client = nullptr;
    juce::String id, plugin, role, version, piste, logiciel;
    std::vector<Parametre> parametres;
};

/** The parameters of a report; entries that are not objects with a string "id" are left out,
    and a report that is not an array has none. */
std::vector<Parametre> lireParametres (const juce::var& rapport);

/** The instances, ordered by track name, then host, then id, and numbered 1, 2, ... in that
    order: the leader's own numbers follow the connection order, which changes from run to run. */
std::vector<Instance> ordonner (const mirelda::reseau::Chef& chef);

/** The instances the set's target designates (see `usage`), or none with the reason in `erreur`. */
std::vector<const Instance*> resoudre (const std::vector<Instance>& instances, const Arguments& a, juce::String& erreur);

const Parametre* trouver (const Instance& instance, const juce::String& id);

/** A float in the fewest decimals that read back as the same float, with a decimal point
    whatever the locale. */
juce::String texteNombre (float v);

/** What names an instance in messages: its number and its track. */
juce::String designation (const Instance& instance);
}
