/*
 * Defines the command line of orvane-chef and turns a parsed line into the Arguments its commands
 * run on. programmeChef ties each command name to a function. For list and set that function is
 * executer, which calls lireArguments and runs the command only when the line is accepted;
 * otherwise it prints the reason and returns the refusal code. The live view takes no arguments
 * and skips that path.
 */
#include "chef/Arguments.h"
#include "commun/Sortie.h"

#include "chef/Instances.h"
#include "chef/Liste.h"
#include "chef/Reglage.h"
#include "chef/Sortie.h"
#include "chef/Vue.h"
#include "parametres/Definitions.h"
#include "parametres/Nombre.h"

namespace chef
{
namespace
{
// Long enough for any sensible wait, short enough that a typo does not hang a script for a day.
constexpr double attenteMaxS = 600.0;

// Splits at the first "=", so a further one stays in the value: "a=b=c" gives the id "a" and the
// text "b=c". The id is trimmed, while the value goes to lireNombre as typed. `a` is written only
// on success, `erreur` only on failure.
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

/** Runs a command of the leader on what its line asks for. */
template <int (*commande) (const Arguments&)>
int executer (const outils::ArgumentsLus& lus)
{
    // The command is a template parameter so that each instantiation is a plain function with the
    // signature the table in programmeChef takes.
    juce::String erreur;
    const auto a = lireArguments (lus, erreur);
    if (! a)
    {
        outils::ecrireErreur (erreur);
        return outils::codeRefus;
    }
    return commande (*a);
}

int vueSeule (const outils::ArgumentsLus&) { return vue(); }

juce::String notes()
{
    // Built from the definitions so that the help follows them: a switch reads "0 or 1", another
    // parameter its two bounds and its unit.
    juce::StringArray plages;
    for (const auto& d : definitionsParametres)
        plages.add (juce::String (d.id) + " "
                    + (d.interrupteur ? juce::String ("0 or 1")
                                      : texteNombre (d.debut) + " to " + texteNombre (d.fin) + " " + d.unite));

    // clang-format off
    return "The leader listens on 127.0.0.1, on the first free port of P to P+5 (P from\n"
           "MIRELDA_PORT_ESSAI, else 47860). list and set wait up to S seconds (default 3) for\n"
           "the instances, or until N of them are there; set then waits up to S seconds more for\n"
           "each instance to report the values it took, and prints them.\n"
           "Instances are numbered 1, 2, ... in the order of their track name, then host, then id.\n"
           "list and the live view keep their numbering: set N targets the instance they showed\n"
           "as N, and refuses when it has gone.\n"
           "TARGET: an instance number, an id or a unique prefix of it, or a track name (every\n"
           "instance on that track). A whole number always means an instance number.\n"
           "Values are raw (" + plages.joinIntoString (", ") + "),\n"
           "or 0 to 1 with --normalised; always with a decimal point.";
    // clang-format on
}
}

const outils::Programme& programmeChef()
{
    using outils::Option;
    const auto attente = Option::nombre ("wait", "S", "wait up to S seconds for the instances (and, in set, for each to confirm)",
                                         "a number of seconds", 0.0, attenteMaxS)
                             .parDefaut ("3");
    // The lower bound of 1 leaves 0 free to mean "no count given" in Arguments::nbInstances.
    const auto instances = Option::entier ("instances", "N", "stop waiting once N instances are there", "a whole number of instances", 1, 9999);

    // clang-format off
    static const outils::Programme programme { "orvane-chef", {
        { "", vueSeule, "live view of the instances, redrawn on every change, until Ctrl-C", {}, {} },
        { "list", executer<lister>, "prints the instances: number, track, host, id and parameters",
          {},
          { attente, instances, Option::drapeau ("json", "one JSON array instead of a table") } },
        { "set", executer<regler>, "sets parameters of the instance TARGET (or of all of them) and prints what each took",
          { "TARGET id=value ...", 0, outils::Positionnels::sansLimite },
          { Option::drapeau ("all", "every instance, in place of a TARGET"),
            Option::drapeau ("normalised", "values from 0 to 1 instead of raw ones"),
            attente,
            instances } },
    }, notes() };
    // clang-format on
    return programme;
}

std::optional<Arguments> lireArguments (const outils::ArgumentsLus& lus, juce::String& erreur)
{
    Arguments a;
    // --wait is read without a test because it has a default; --instances has none, and
    // nbInstances keeps its 0 when it is not given.
    a.attenteS = lus.nombre ("wait");
    if (lus.contient ("instances"))
        a.nbInstances = lus.entier ("instances");
    // list has no target and no assignments, so it leaves here; what follows is for set.
    if (juce::String (lus.commande->nom) == "list")
    {
        a.json = lus.contient ("json");
        return a;
    }

    a.normalise = lus.contient ("normalised");
    a.tous = lus.contient ("all");
    auto positionnels = lus.positionnels;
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
    // Also catches a forgotten target: in `set gain=1` the word gain=1 was taken as the target and
    // nothing is left. With --all no word is taken off, so in `set --all 2 gain=1` the word 2 is
    // read as an assignment and refused for its missing "=".
    if (positionnels.isEmpty())
    {
        erreur = "set needs at least one id=value";
        return std::nullopt;
    }
    // The first bad word refuses the whole line, so a set is not run on part of its assignments.
    for (const auto& p : positionnels)
    {
        Affectation affectation;
        if (! lireAffectation (p, affectation, erreur))
            return std::nullopt;
        a.affectations.push_back (affectation);
    }
    return a;
}
}
