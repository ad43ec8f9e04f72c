#pragma once

#include "reseau/Chef.h"

#include <map>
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
    std::optional<float> valeur, brut;
    std::optional<juce::int64> pas;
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

/** Numbers the instances the way the user last saw them: those in `numeros` (number to id) keep
    their number there, the others come after, in the usual order. */
void numeroterCommeVu (std::vector<Instance>& instances, const std::map<int, juce::String>& numeros);

/** The instances the set's target designates (see `usage`), or none with the reason in `erreur`.
    `instances` are numbered as the user last saw them (`numeroterCommeVu`), and `vus` says
    whether the user saw any numbering at all. */
std::vector<const Instance*> resoudre (const std::vector<Instance>& instances, const Arguments& a, bool vus,
                                       juce::String& erreur);

const Parametre* trouver (const Instance& instance, const juce::String& id);

/** A float in the fewest decimals that read back as the same float, with a decimal point
    whatever the locale. */
juce::String texteNombre (float v);

/** A raw value of parameter `id` with the decimals of its step (as the host shows it), or in
    the fewest decimals when the parameter is not one of ours. */
juce::String texteBrut (const juce::String& id, float v);

/** What names an instance in messages: its number and its track. */
juce::String designation (const Instance& instance);
}
