#include "chef/Reglage.h"

#include "chef/Arguments.h"
#include "commun/Boucle.h"
#include "chef/Ecoute.h"
#include "chef/Instances.h"
#include "chef/Numeros.h"
#include "chef/Sortie.h"
#include "parametres/Definitions.h"
#include "reseau/Messages.h"

#include <iostream>

namespace chef
{
using namespace mirelda::reseau;

namespace
{
/** What the instance will report for one assignment: the raw value once limited and snapped
    as the instance does it (the value as given for a parameter that is not one of ours; for
    those, a normalised request is compared with the normalised value). */
struct Attendu
{
    juce::String id;
    float valeur = 0.0f;
    bool normalisee = false; // compared with the report's "valeur", not its "brut"
    float tolerance = 0.0f;  // the float rounding of the instance's round trip through 0 to 1
};

Attendu attendu (const Affectation& affectation, bool normalise)
{
    if (const auto* d = definitionParametre (affectation.parametre.toRawUTF8()))
        return { affectation.parametre, normalise ? d->depuisNormalisee (affectation.valeur) : d->legale (affectation.valeur),
                 false, d->pas * 1.0e-3f };
    return { affectation.parametre, affectation.valeur, normalise, 1.0e-5f * juce::jmax (1.0f, std::abs (affectation.valeur)) };
}

bool tient (const Instance& instance, const std::vector<Attendu>& attendus)
{
    for (const auto& a : attendus)
    {
        const auto* p = trouver (instance, a.id);
        const auto actuel = p == nullptr ? std::nullopt : (a.normalisee ? p->valeur : p->brut);
        if (! actuel || std::abs (*actuel - a.valeur) > a.tolerance)
            return false;
    }
    return true;
}

juce::String confirmation (const Instance& instance, const std::vector<Attendu>& attendus)
{
    juce::String ligne;
    ligne << instance.numero << "  " << (instance.piste.isNotEmpty() ? instance.piste : juce::String ("-"));
    for (const auto& a : attendus)
    {
        ligne << "  " << a.id << " = ";
        if (const auto* p = trouver (instance, a.id); p != nullptr && p->brut)
            ligne << texteBrut (a.id, *p->brut) << " (" << p->texte << ")";
        else
            ligne << "?";
    }
    return lisible (ligne);
}

/** The instance of `client` as the leader's records now hold it, numbered as it was targeted. */
std::optional<Instance> actuelle (const Chef& chef, const Instance& cible)
{
    for (auto& i : ordonner (chef))
        if (i.client == cible.client)
        {
            i.numero = cible.numero;
            return i;
        }
    return std::nullopt;
}
}

int regler (const Arguments& a)
{
    outils::Boucle boucle;
    Ecoute ecoute;
    juce::String erreur;
    if (! ecoute.rassembler (boucle, a.attenteS, a.nbInstances, erreur))
        return echec (erreur);

    // Everything is checked before anything is sent: a set either goes out whole or not at all.
    const auto numeros = lireNumeros();
    auto instances = ordonner (ecoute.leader);
    numeroterCommeVu (instances, numeros);
    const auto cibles = resoudre (instances, a, ! numeros.empty(), erreur);
    if (cibles.empty())
        return echec (erreur);
    for (const auto* c : cibles)
        for (const auto& affectation : a.affectations)
            if (trouver (*c, affectation.parametre) == nullptr)
            {
                juce::StringArray ids;
                for (const auto& p : c->parametres)
                    ids.add (p.id);
                return echec (designation (*c) + " has no parameter \"" + affectation.parametre + "\" (it has: "
                              + ids.joinIntoString (", ") + ")");
            }

    std::vector<Attendu> attendus;
    for (const auto& affectation : a.affectations)
        attendus.push_back (attendu (affectation, a.normalise));

    // An instance that already holds every value is not sent anything: it would change nothing
    // and report nothing.
    std::vector<const Instance*> envoyees;
    for (const auto* c : cibles)
    {
        if (tient (*c, attendus))
            continue;
        envoyees.push_back (c);
        for (const auto& affectation : a.affectations)
        {
            const auto message = a.normalise ? messageReglerValeur (affectation.parametre, affectation.valeur)
                                             : messageReglerBrut (affectation.parametre, affectation.valeur);
            if (! ecoute.leader.envoyer (c->client, message))
                return echec (designation (*c) + " left before the request could be sent");
        }
    }

    // Confirmed by the first report that holds every value, whenever it comes.
    const auto confirmee = [&] (const Instance* c) {
        const auto i = actuelle (ecoute.leader, *c);
        return ! i || tient (*i, attendus);
    };
    boucle.tournerJusqua ([&] { return std::all_of (envoyees.begin(), envoyees.end(), confirmee); },
                          juce::roundToInt (a.attenteS * 1000.0));

    juce::StringArray sansReponse;
    for (const auto* c : cibles)
    {
        const auto i = actuelle (ecoute.leader, *c);
        const bool inchangee = std::find (envoyees.begin(), envoyees.end(), c) == envoyees.end();
        if (! i)
            sansReponse.add (designation (*c) + " left");
        else if (! tient (*i, attendus))
            sansReponse.add (designation (*c) + " did not report the values within " + texteNombre ((float) a.attenteS) + " s");
        else if (outils::parle())
            std::cout << confirmation (*i, attendus) << (inchangee ? "  unchanged" : "") << '\n';
    }
    std::cout << std::flush;
    return sansReponse.isEmpty() ? 0 : echec (sansReponse.joinIntoString ("; "));
}
}
