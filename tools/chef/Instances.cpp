/*
 * Copies the leader's records into Instances, numbers them and finds the ones a target means.
 * ordonner builds and sorts the list, numeroterCommeVu can then replace its numbers with those
 * last shown, and resoudre reads the result. resoudre and trouver return pointers into the
 * caller's data, which must stay alive and unchanged while they are in use.
 */
#include "chef/Instances.h"

#include "chef/Arguments.h"
#include "parametres/Definitions.h"
#include "parametres/Nombre.h"
#include "reseau/Messages.h"

#include <algorithm>
#include <cmath>

namespace chef
{
using namespace mirelda::reseau;

namespace
{
/** A whole-number field, or nothing when it is absent or of another type. */
std::optional<juce::int64> lireEntier (const juce::var& objet, const char* champ)
{
    // Strict on type: a 3.0 or a "3" gives nothing rather than a converted number.
    const auto& v = objet.getProperty (champ, {});
    return v.isInt() || v.isInt64() ? std::optional<juce::int64> ((juce::int64) v) : std::nullopt;
}
}

std::vector<Parametre> lireParametres (const juce::var& rapport)
{
    std::vector<Parametre> parametres;
    if (const auto* tableau = rapport.getArray())
        for (const auto& p : *tableau)
            if (p.getDynamicObject() != nullptr && lireTexte (p, "id").isNotEmpty())
                parametres.push_back ({ lireTexte (p, "id"), lireTexte (p, "nom"), lireTexte (p, "texte"),
                                        lireReel (p, "valeur"), lireReel (p, "brut"), lireEntier (p, "pas") });
    return parametres;
}

std::vector<Instance> ordonner (const Chef& chef)
{
    std::vector<Instance> instances;
    for (const auto& [client, fiche] : chef.lireMembres())
        instances.push_back ({ 0, client, fiche.id, fiche.plugin, fiche.role, fiche.version, fiche.piste, fiche.logiciel,
                               lireParametres (fiche.parametres) });

    std::sort (instances.begin(), instances.end(), [] (const Instance& a, const Instance& b) {
        if (const int c = a.piste.compare (b.piste))
            return c < 0;
        if (const int c = a.logiciel.compare (b.logiciel))
            return c < 0;
        return a.id.compare (b.id) < 0;
    });
    for (size_t i = 0; i < instances.size(); ++i)
        instances[i].numero = (int) i + 1;
    return instances;
}

void numeroterCommeVu (std::vector<Instance>& instances, const std::map<int, juce::String>& numeros)
{
    // Starts after the highest number seen, so a number whose instance has gone is not given to
    // another. With 1 = a and 3 = b kept, a list of c and b gets 4 for c and 3 for b.
    int suivant = numeros.empty() ? 1 : numeros.rbegin()->first + 1;
    for (auto& i : instances)
    {
        const auto vu = std::find_if (numeros.begin(), numeros.end(), [&] (const auto& n) { return n.second == i.id; });
        i.numero = vu != numeros.end() ? vu->first : suivant++;
    }
}

std::vector<const Instance*> resoudre (const std::vector<Instance>& instances, const Arguments& a, bool vus,
                                       juce::String& erreur)
{
    std::vector<const Instance*> cibles;
    // Adds every match and says whether there is one. A failed call leaves `cibles` empty, which
    // lets the calls below be chained with ||.
    const auto choisir = [&] (auto&& condition) {
        for (const auto& i : instances)
            if (condition (i))
                cibles.push_back (&i);
        return ! cibles.empty();
    };

    if (instances.empty())
    {
        erreur = "no instance reached this leader";
        return {};
    }
    if (a.tous)
    {
        choisir ([] (const Instance&) { return true; });
        return cibles;
    }

    const auto& c = a.cible;
    if (c.containsOnly ("0123456789"))
    {
        // The number the user saw, not today's rank: an instance that joined since would shift it.
        if (! vus)
        {
            erreur = "no numbering to read " + c + " in: run orvane-chef list first, or give an id or a track";
            return {};
        }
        // Compared as text, so a long number cannot overflow: 007 becomes 7, while 0 becomes empty
        // and matches none.
        if (choisir ([&] (const Instance& i) { return juce::String (i.numero) == c.trimCharactersAtStart ("0"); }))
            return cibles;
        erreur = "no instance " + c + " (it has gone, or the last list had none): run orvane-chef list again";
        return {};
    }
    // The exact id goes first, then the track, then the prefix; the first rule that matches ends
    // the search.
    if (choisir ([&] (const Instance& i) { return i.id == c; })
        || choisir ([&] (const Instance& i) { return i.piste == c; })
        || choisir ([&] (const Instance& i) { return i.id.startsWith (c); }))
    {
        // Several instances on the named track are all meant. The prefix is tried only when no
        // track is `c`, so several matches there are ambiguous: with ids a1f and a2c, "a" is
        // refused and "a1" picks the first.
        if (cibles.size() > 1 && cibles.front()->piste != c)
        {
            erreur = "\"" + c + "\" is the prefix of " + juce::String ((int) cibles.size()) + " instances' ids: give more of it";
            return {};
        }
        return cibles;
    }
    erreur = "no instance has the number, id, id prefix or track \"" + c + "\"";
    return {};
}

const Parametre* trouver (const Instance& instance, const juce::String& id)
{
    for (const auto& p : instance.parametres)
        if (p.id == id)
            return &p;
    return nullptr;
}

juce::String texteNombre (float v)
{
    // Tries one decimal, then two and so on until the text reads back as `v`: 0.25 fails with one
    // and is returned with two, 3 gives "3.0" and loses its ".0".
    for (int decimales = 1; decimales < 10; ++decimales)
    {
        const juce::String texte ((double) v, decimales);
        if (lireNombre (texte) == v)
            return texte.endsWith (".0") ? texte.dropLastCharacters (2) : texte;
    }
    return juce::String ((double) v, 9);
}

juce::String texteBrut (const juce::String& id, float v)
{
    // juce::String does not take 0 decimals as a request for a whole number, so such a value is
    // rounded first: 2.6 gives 3.
    if (const auto* d = definitionParametre (id.toRawUTF8()))
        return d->decimales > 0 ? juce::String ((double) v, d->decimales) : juce::String ((juce::int64) std::llround (v));
    return texteNombre (v);
}

juce::String designation (const Instance& instance)
{
    return "instance " + juce::String (instance.numero) + (instance.piste.isNotEmpty() ? " (" + instance.piste + ")" : juce::String());
}
}
