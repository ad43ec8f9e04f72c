#include "chef/Reglage.h"

#include "chef/Arguments.h"
#include "chef/Ecoute.h"
#include "chef/Instances.h"
#include "chef/Sortie.h"
#include "reseau/Membre.h"
#include "reseau/Messages.h"

#include <iostream>

namespace chef
{
using namespace mirelda::reseau;

namespace
{
// A member reports within 250 ms of a change; this leaves room for a loaded machine.
constexpr int attenteConfirmationMs = 2000;

std::optional<float> valeurDe (const Parametre& p, bool normalise) { return normalise ? p.valeur : p.brut; }

/** Whether the report already held every requested value. The member then sends no new report.
    The raw value went through the range's float arithmetic, so "the same" allows its rounding. */
bool dejaRegle (const Instance& instance, const Arguments& a)
{
    for (const auto& affectation : a.affectations)
    {
        const auto actuel = valeurDe (*trouver (instance, affectation.parametre), a.normalise);
        const float voulu = affectation.valeur;
        if (! actuel || std::abs (*actuel - voulu) > 1.0e-5f * juce::jmax (1.0f, std::abs (voulu)))
            return false;
    }
    return true;
}

juce::String confirmation (const Instance& instance, const Arguments& a)
{
    juce::String ligne;
    ligne << instance.numero << "  " << (instance.piste.isNotEmpty() ? instance.piste : juce::String ("-"));
    for (const auto& affectation : a.affectations)
    {
        ligne << "  " << affectation.parametre << " = ";
        if (const auto* p = trouver (instance, affectation.parametre); p != nullptr && p->brut)
            ligne << texteNombre (*p->brut) << " (" << p->texte << ")";
        else
            ligne << "?";
    }
    return lisible (ligne);
}

const juce::var* rapportDe (const Chef& chef, const Chef::Client* client)
{
    const auto& membres = chef.lireMembres();
    const auto it = membres.find (const_cast<Chef::Client*> (client));
    return it != membres.end() ? &it->second.parametres : nullptr;
}
}

int regler (const Arguments& a)
{
    Ecoute ecoute;
    if (! ecoute.rassembler (a.attenteS))
        return echec (Ecoute::portsPris());

    // Everything is checked before anything is sent: a set either goes out whole or not at all.
    const auto instances = ordonner (ecoute.leader);
    juce::String erreur;
    const auto cibles = resoudre (instances, a, erreur);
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

    struct Attente
    {
        const Instance* instance;
        juce::String rapportAvant;
        bool inchange;
    };
    std::vector<Attente> attentes;
    for (const auto* c : cibles)
    {
        attentes.push_back ({ c, texteJson (*rapportDe (ecoute.leader, c->client)), dejaRegle (*c, a) });
        for (const auto& affectation : a.affectations)
        {
            const auto message = a.normalise ? messageReglerValeur (affectation.parametre, affectation.valeur)
                                             : messageReglerBrut (affectation.parametre, affectation.valeur);
            if (! ecoute.leader.envoyer (c->client, message))
                return echec (designation (*c) + " left before the request could be sent");
        }
    }

    const auto confirme = [&] (const Attente& at)
    {
        const auto* rapport = rapportDe (ecoute.leader, at.instance->client);
        return at.inchange || rapport == nullptr || texteJson (*rapport) != at.rapportAvant;
    };
    Ecoute::pomperJusqua ([&] { return std::all_of (attentes.begin(), attentes.end(), confirme); }, attenteConfirmationMs);
    // The member may have read its parameters between two of the requests: its next report,
    // one period later, holds them all.
    Ecoute::pomper (Membre::attenteConnecteMs + 50);

    // The confirmed values, read from the records as they are now.
    const auto apres = ordonner (ecoute.leader);
    juce::StringArray sansReponse;
    for (const auto& at : attentes)
    {
        const auto it = std::find_if (apres.begin(), apres.end(), [&] (const Instance& i) { return i.client == at.instance->client; });
        if (it == apres.end())
            sansReponse.add (designation (*at.instance) + " left");
        else if (! confirme (at))
            sansReponse.add (designation (*at.instance) + " sent no new report within "
                             + juce::String (attenteConfirmationMs / 1000)
                             + " s (a value that limits or rounds to the one it had changes nothing)");
        else
        {
            // Under the number the target was resolved with, even if another instance came meanwhile.
            auto instance = *it;
            instance.numero = at.instance->numero;
            std::cout << confirmation (instance, a) << (at.inchange ? "  unchanged" : "") << '\n';
        }
    }
    std::cout << std::flush;
    return sansReponse.isEmpty() ? 0 : echec (sansReponse.joinIntoString ("; "));
}
}
