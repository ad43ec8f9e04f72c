#include "chef/Arguments.h"

#include "chef/Instances.h"
#include "parametres/Definitions.h"
#include "parametres/Nombre.h"

namespace chef
{
namespace
{
// Long enough for any sensible wait, short enough that a typo does not hang a script for a day.
constexpr double attenteMaxS = 600.0;

bool lireAttente (const juce::String& texte, double& attente)
{
    const auto n = lireNombre (texte);
    if (! n || *n < 0.0f || *n > attenteMaxS)
        return false;
    attente = *n;
    return true;
}

bool lireNombreInstances (const juce::String& texte, int& n)
{
    const auto v = texte.length() <= 4 ? ::lireEntier (texte) : std::nullopt;
    if (! v)
        return false;
    n = *v;
    return n >= 1;
}

bool lireAffectation (const juce::String& texte, Affectation& a, juce::String& erreur)
{
    const auto id = texte.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valeur = texte.fromFirstOccurrenceOf ("=", false, false);
    if (! texte.contains ("=") || id.isEmpty())
    {
        erreur = "expected id=value, got \"" + texte + "\"";
        return false;
    }
    const auto n = lireNombre (valeur);
    if (! n)
    {
        erreur = "\"" + valeur + "\" is not a number (in \"" + texte + "\")";
        return false;
    }
    a = { id, *n };
    return true;
}
}

std::optional<Arguments> lireArguments (int argc, const char* const* argv, juce::String& erreur)
{
    Arguments a;
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]) == "--help" || juce::String (argv[i]) == "-h")
        {
            a.commande = Commande::aide;
            return a;
        }
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]) == "--version")
        {
            a.commande = Commande::version;
            return a;
        }

    int i = 1;
    if (argc > 1)
    {
        const juce::String commande (argv[1]);
        if (commande == "list")
            a.commande = Commande::liste;
        else if (commande == "set")
            a.commande = Commande::regler;
        else
        {
            erreur = "unknown command \"" + commande + "\"";
            return std::nullopt;
        }
        ++i;
    }

    juce::StringArray positionnels;
    for (; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool pourListe = a.commande == Commande::liste, pourReglage = a.commande == Commande::regler;
        if (arg == "--wait" && (pourListe || pourReglage))
        {
            if (i + 1 >= argc || ! lireAttente (argv[i + 1], a.attenteS))
            {
                erreur = "--wait needs a number of seconds from 0 to " + juce::String ((int) attenteMaxS);
                return std::nullopt;
            }
            ++i;
        }
        else if (arg == "--instances" && (pourListe || pourReglage))
        {
            if (i + 1 >= argc || ! lireNombreInstances (argv[i + 1], a.nbInstances))
            {
                erreur = "--instances needs a whole number of instances from 1 to 9999";
                return std::nullopt;
            }
            ++i;
        }
        else if (arg == "--json" && pourListe)
            a.json = true;
        else if (arg == "--normalised" && pourReglage)
            a.normalise = true;
        else if (arg == "--all" && pourReglage)
            a.tous = true;
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            erreur = "unknown option " + arg + (a.commande == Commande::vue ? juce::String() : " for " + juce::String (argv[1]));
            return std::nullopt;
        }
        else if (pourReglage)
            positionnels.add (arg);
        else
        {
            erreur = "unexpected argument \"" + arg + "\"";
            return std::nullopt;
        }
    }

    if (a.commande != Commande::regler)
        return a;

    // Without --all, the first word is the target; every other word is an assignment.
    if (! a.tous)
    {
        if (positionnels.isEmpty() || positionnels[0].isEmpty())
        {
            erreur = "set needs a target (a number, an id or its prefix, a track name, or --all)";
            return std::nullopt;
        }
        a.cible = positionnels[0];
        positionnels.remove (0);
    }
    if (positionnels.isEmpty())
    {
        erreur = "set needs at least one id=value";
        return std::nullopt;
    }
    for (const auto& p : positionnels)
    {
        Affectation affectation;
        if (! lireAffectation (p, affectation, erreur))
            return std::nullopt;
        a.affectations.push_back (affectation);
    }
    return a;
}

juce::String usage()
{
    juce::StringArray plages;
    for (const auto& d : definitionsParametres)
        plages.add (juce::String (d.id) + " "
                    + (d.interrupteur ? juce::String ("0 or 1")
                                      : texteNombre (d.debut) + " to " + texteNombre (d.fin) + " " + d.unite));

    return "usage: orvane-chef                    live view of the instances, until Ctrl-C\n"
           "       orvane-chef list [--wait S] [--instances N] [--json]\n"
           "       orvane-chef set TARGET id=value ... [--normalised] [--wait S] [--instances N]\n"
           "       orvane-chef set --all id=value ... [--normalised] [--wait S] [--instances N]\n"
           "       orvane-chef --version\n"
           "\n"
           "The leader listens on 127.0.0.1, on the first free port of P to P+5 (P from\n"
           "MIRELDA_PORT_ESSAI, else 47860). list and set wait up to S seconds (default 3) for\n"
           "the instances, or until N of them are there; set then waits up to S seconds more for\n"
           "each instance to report the values it took, and prints them.\n"
           "Instances are numbered 1, 2, ... in the order of their track name, then host, then id.\n"
           "list and the live view keep their numbering: set N targets the instance they showed\n"
           "as N, and refuses when it has gone.\n"
           "TARGET: an instance number, an id or a unique prefix of it, or a track name (every\n"
           "instance on that track). A whole number always means an instance number.\n"
           "Values are raw (" + plages.joinIntoString (", ") + "),\n"
           "or 0 to 1 with --normalised; always with a decimal point.\n";
}
}
