#include "chef/Liste.h"

#include "chef/Arguments.h"
#include "chef/Ecoute.h"
#include "chef/Sortie.h"
#include "reseau/Messages.h"

#include <iostream>

namespace chef
{
namespace
{
juce::var nombre (const std::optional<float>& v)
{
    // Through the shortest text, so the JSON holds 0.1 and not the float's 0.100000001490116.
    return v ? juce::var (texteNombre (*v).getDoubleValue()) : juce::var();
}

juce::String ou (const juce::String& texte, const char* sinon)
{
    return texte.isNotEmpty() ? texte : juce::String (sinon);
}
}

juce::String tableau (const std::vector<Instance>& instances)
{
    const juce::StringArray titres { "#", "TRACK", "HOST", "ID", "PARAMETERS" };
    std::vector<juce::StringArray> lignes { titres };
    for (const auto& i : instances)
    {
        juce::StringArray valeurs;
        for (const auto& p : i.parametres)
            valeurs.add (p.id + " " + p.texte);
        lignes.push_back ({ juce::String (i.numero), ou (i.piste, "-"), ou (i.logiciel, "-"), ou (i.id, "-"),
                            valeurs.joinIntoString (", ") });
    }

    std::vector<int> largeurs (titres.size(), 0);
    for (const auto& l : lignes)
        for (int c = 0; c < l.size(); ++c)
            largeurs[(size_t) c] = juce::jmax (largeurs[(size_t) c], l[c].length());

    juce::String texte;
    for (const auto& l : lignes)
    {
        juce::String ligne;
        for (int c = 0; c < l.size(); ++c)
            ligne << (c + 1 < l.size() ? l[c].paddedRight (' ', largeurs[(size_t) c] + 2) : l[c]);
        texte << lisible (ligne.trimEnd()) << '\n';
    }
    return texte;
}

juce::String json (const std::vector<Instance>& instances)
{
    juce::Array<juce::var> tableau;
    for (const auto& i : instances)
    {
        juce::Array<juce::var> parametres;
        for (const auto& p : i.parametres)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("id", p.id);
            o->setProperty ("name", p.nom);
            o->setProperty ("value", nombre (p.valeur));
            o->setProperty ("raw", nombre (p.brut));
            o->setProperty ("text", p.texte);
            o->setProperty ("steps", nombre (p.pas));
            parametres.add (o);
        }

        auto* o = new juce::DynamicObject();
        o->setProperty ("number", i.numero);
        o->setProperty ("id", i.id);
        o->setProperty ("plugin", i.plugin);
        o->setProperty ("role", i.role);
        o->setProperty ("version", i.version);
        o->setProperty ("track", i.piste);
        o->setProperty ("host", i.logiciel);
        o->setProperty ("parameters", parametres);
        tableau.add (o);
    }
    return mirelda::reseau::texteJson (tableau);
}

int lister (const Arguments& a)
{
    Ecoute ecoute;
    if (! ecoute.rassembler (a.attenteS))
        return echec (Ecoute::portsPris());

    const auto instances = ordonner (ecoute.leader);
    if (a.json)
        std::cout << json (instances) << std::endl;
    else if (instances.empty())
        std::cout << "No instance reached this leader (port " << ecoute.port() << ") within " << texteNombre ((float) a.attenteS)
                  << " s." << std::endl;
    else
        std::cout << tableau (instances) << std::flush;
    return 0;
}
}
