/*
 * Waits for the instances, then prints them as a table, as JSON or, when there are none, as a
 * sentence. lister gathers them through Ecoute, orders them and keeps their numbering for a later
 * set before it prints; tableau and json only turn the finished list into text.
 */
#include "chef/Liste.h"

#include "chef/Arguments.h"
#include "commun/Boucle.h"
#include "commun/EcrivainJson.h"
#include "chef/Ecoute.h"
#include "chef/Numeros.h"
#include "chef/Sortie.h"

#include <iostream>

namespace chef
{
namespace
{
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

    // Widths count characters and include the titles, since the header is the first line. Each
    // line has as many cells as `titres`, which the index below relies on.
    std::vector<int> largeurs (titres.size(), 0);
    for (const auto& l : lignes)
        for (int c = 0; c < l.size(); ++c)
            largeurs[(size_t) c] = juce::jmax (largeurs[(size_t) c], l[c].length());

    juce::String texte;
    for (const auto& l : lignes)
    {
        juce::String ligne;
        // Two spaces part the columns: a widest track of 5 characters gives cells of 7. The last
        // column is not padded.
        for (int c = 0; c < l.size(); ++c)
            ligne << (c + 1 < l.size() ? l[c].paddedRight (' ', largeurs[(size_t) c] + 2) : l[c]);
        texte << lisible (ligne.trimEnd()) << '\n';
    }
    return texte;
}

juce::String json (const std::vector<Instance>& instances)
{
    // Keeps an absent value absent instead of turning it into a 0 that the instance never
    // reported.
    const auto texte = [] (const auto& v, auto&& ecrire) { return v ? std::optional<juce::String> (ecrire (*v)) : std::nullopt; };

    outils::EcrivainJson j;
    j.ouvrir ('[');
    for (const auto& i : instances)
    {
        j.ouvrir ('{').cle ("number").nombre (juce::String (i.numero));
        j.cle ("id").chaine (i.id).cle ("plugin").chaine (i.plugin).cle ("role").chaine (i.role);
        j.cle ("version").chaine (i.version).cle ("track").chaine (i.piste).cle ("host").chaine (i.logiciel);
        j.cle ("parameters").ouvrir ('[');
        for (const auto& p : i.parametres)
        {
            j.ouvrir ('{').cle ("id").chaine (p.id).cle ("name").chaine (p.nom);
            j.cle ("value").nombre (texte (p.valeur, texteNombre));
            j.cle ("raw").nombre (texte (p.brut, [&] (float v) { return texteBrut (p.id, v); }));
            j.cle ("text").chaine (p.texte);
            j.cle ("steps").nombre (texte (p.pas, [] (juce::int64 n) { return juce::String (n); }));
            j.fermer ('}');
        }
        j.fermer (']').fermer ('}');
    }
    return j.fermer (']').fin();
}

int lister (const Arguments& a)
{
    // Declared before `ecoute` so that it is destroyed after it: the leader's records change on
    // this loop.
    outils::Boucle boucle;
    Ecoute ecoute;
    juce::String erreur;
    if (! ecoute.rassembler (boucle, a.attenteS, a.nbInstances, erreur))
        return echec (erreur);

    const auto instances = ordonner (ecoute.leader);
    // An empty list is kept too: it replaces the last numbering, and a later set by number is then
    // refused.
    memoriserNumeros (instances);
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
