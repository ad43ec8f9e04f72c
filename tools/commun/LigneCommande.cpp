/*
 * Turns a tool's command line into the run of one command, a help or version text, or a refusal.
 * Tables of commands and options drive it all: words are matched against them, values are checked
 * against their bounds, and the usage texts and suggestions are written from them. executerLigne
 * passes the words to lireLigne, which picks the command and lets lireMots sort what remains into
 * options and positionals. The command then asks its ArgumentsLus for values by long name, and can
 * count on typed ones having passed the checks.
 */
#include "commun/LigneCommande.h"
#include "commun/Sortie.h"

#include "commun/Messages.h"
#include "commun/Octets.h"

#include "parametres/Nombre.h"

#include <iostream>

namespace outils
{
namespace
{
// Taken by its place: help must stay the first entry of optionsCommunes(). The reference leads
// into that static table, so lireLigne can compare addresses with it.
const Option& optionAide() { return optionsCommunes()[0]; }

/** Whether the word asks for help: --help or -h. */
bool demandeAide (const juce::String& mot)
{
    return mot == juce::String ("--") + optionAide().nom || mot == juce::String ("-") + optionAide().court;
}

/** Edits between two words (a swap of neighbours is one), to suggest the word meant. */
int distance (const juce::String& a, const juce::String& b)
{
    const int n = a.length(), m = b.length();
    // d[i][j] is the number of edits that turn the first i letters of `a` into the first j of `b`.
    // The first column and row hold the cost of dropping or adding them all.
    std::vector<std::vector<int>> d ((size_t) n + 1, std::vector<int> ((size_t) m + 1));
    for (int i = 0; i <= n; ++i)
        d[(size_t) i][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][(size_t) j] = j;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
        {
            const auto ii = (size_t) i, jj = (size_t) j;
            // The cheapest of dropping a letter, adding one or replacing one; the last costs
            // nothing when the two letters agree.
            d[ii][jj] = std::min ({ d[ii - 1][jj] + 1, d[ii][jj - 1] + 1, d[ii - 1][jj - 1] + (a[i - 1] != b[j - 1]) });
            // Two neighbours in the wrong order cost 1 instead of two replacements: "qiuet" is one
            // edit from "quiet", counted from the "q" that both share before the swap.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[ii][jj] = std::min (d[ii][jj], d[ii - 2][jj - 2] + 1);
        }
    return d[(size_t) n][(size_t) m];
}

/** The candidate nearest to `mot`, when it is near enough to be the one meant: at most two edits
    away, or a third of its length for a long one, and not a word of which nothing is left. */
juce::String plusProche (const juce::String& mot, const juce::StringArray& candidats)
{
    juce::String meilleur;
    int meilleure = std::numeric_limits<int>::max();
    for (const auto& c : candidats)
    {
        // A candidate of 5 letters allows 2 edits, one of 12 allows 4, one of 2 only 1. An empty
        // candidate gets -1 and is passed over.
        const int limite = std::min (std::max (2, c.length() / 3), c.length() - 1);
        if (std::abs (mot.length() - c.length()) > limite)
            continue; // too far whatever its letters, and no table to fill for a long word
        // The strict comparison keeps the first of several candidates at the same distance, so the
        // order of the table settles a tie.
        if (const int d = distance (mot, c); d < meilleure && d <= limite)
        {
            meilleure = d;
            meilleur = c;
        }
    }
    return meilleur;
}

// Makes the tail of a refusal. An empty `proche`, which is how plusProche says that nothing comes
// near, adds nothing.
juce::String siProche (const juce::String& proche, const juce::String& avant, const juce::String& apres)
{
    return proche.isEmpty() ? juce::String() : "; did you mean " + avant + proche + apres + "?";
}

// An empty name marks the command that runs without being named, so an empty word on the line must
// not find it here. The pointer leads into `programme`, which has to outlive it.
const Commande* trouverCommande (const Programme& programme, const juce::String& nom)
{
    for (const auto& c : programme.commandes)
        if (nom == c.nom && *c.nom != 0)
            return &c;
    return nullptr;
}

// Null when the tool has no such command; lireLigne then refuses a line that names none.
const Commande* commandeSansNom (const Programme& programme)
{
    for (const auto& c : programme.commandes)
        if (*c.nom == 0)
            return &c;
    return nullptr;
}

juce::String commandeInconnue (const Programme& programme, const juce::String& nom)
{
    // The command without a name is left out, as there would be nothing to suggest typing.
    juce::StringArray noms;
    for (const auto& c : programme.commandes)
        if (*c.nom != 0)
            noms.add (c.nom);
    return "unknown command '" + nom + "'" + siProche (plusProche (nom, noms), "'", "'");
}

/** The options a command reads: its own, then the common ones. */
std::vector<const Option*> optionsDe (const Commande& commande)
{
    // The order settles a clash: trouverOption takes the first match, so a command's own option
    // would hide a common one of the same name or letter.
    std::vector<const Option*> options;
    for (const auto& o : commande.options)
        options.push_back (&o);
    for (const auto& o : optionsCommunes())
        options.push_back (&o);
    return options;
}

/** The option among `options` that `mot` names: "--nom" or "--ancien" (a value after '=' aside), or "-a". */
const Option* trouverOption (const std::vector<const Option*>& options, const juce::String& mot)
{
    const bool longue = mot.startsWith ("--");
    // "--name=3" is looked up as "name" and "-q" as "q". Letters are not grouped: "-qv" is looked
    // up whole, as "qv", and matches no letter.
    const auto nom = longue ? mot.substring (2).upToFirstOccurrenceOf ("=", false, false) : mot.substring (1);
    for (const auto* o : options)
        if (longue ? (nom == o->nom || (o->ancien != nullptr && nom == o->ancien))
                   : (o->court != 0 && nom == juce::String::charToString (o->court)))
            return o;
    return nullptr;
}

juce::String optionInconnue (const Commande& commande, const juce::String& mot)
{
    if (! mot.startsWith ("--"))
        return "unknown option " + mot + " for " + commande.nom;

    const auto nom = mot.substring (2).upToFirstOccurrenceOf ("=", false, false);
    // A name listed in `ecartees` is answered with its own reason, before any search for a similar
    // name.
    for (const auto& e : commande.ecartees)
        if (nom == e.nom)
            return juce::String (commande.nom) + " " + e.raison + "; --" + nom + " is not an option of " + commande.nom;

    // Both names of an option are candidates, since trouverOption accepts either.
    juce::StringArray noms;
    for (const auto* o : optionsDe (commande))
    {
        noms.add (o->nom);
        if (o->ancien != nullptr)
            noms.add (o->ancien);
    }
    const auto pour = *commande.nom != 0 ? " for " + juce::String (commande.nom) : juce::String();
    return "unknown option --" + nom + pour + siProche (plusProche (nom, noms), "--", "");
}

/** A bound as the user would write it: "1", "-70", "0.5". */
juce::String borne (double v)
{
    // Whole numbers take their own path because the trimming below would leave "1.000000" as "1.";
    // it turns "0.500000" into "0.5". The limit keeps the cast within a 64-bit integer.
    if (v == std::round (v) && std::abs (v) < 1.0e15)
        return juce::String ((juce::int64) v);
    return juce::String (v, 6).trimCharactersAtEnd ("0");
}

/** Why `texte` is not a value of `o` (named `forme` on the line), or nothing when it is. */
juce::String refusValeur (const Option& o, const juce::String& forme, const juce::String& texte)
{
    const auto recu = ", got \"" + texte + "\"";
    switch (o.genre)
    {
        case Option::Genre::drapeau:
        case Option::Genre::texte:
            return {};
        case Option::Genre::choix:
        {
            if (o.choix.contains (texte))
                return {};
            return forme + " must be " + o.plage() + recu + siProche (plusProche (texte, o.choix), "", "");
        }
        case Option::Genre::entier:
        case Option::Genre::nombre:
        {
            // Stays empty when the text cannot be read as a number, which then meets the same
            // refusal as a number out of range.
            std::optional<double> v;
            if (o.genre == Option::Genre::entier)
                v = lireEntier (texte);
            else if (const auto n = lireNombre (texte))
                v = (double) *n;
            // basExclu opens the lower end only: with bounds 0 and 1, it refuses 0 and still
            // accepts 1.
            if (v && (o.basExclu ? *v > o.bas : *v >= o.bas) && *v <= o.haut)
                return {};
            return forme + " needs " + o.quoi + " " + o.plage() + recu;
        }
    }
    return {};
}

juce::String synopsis (const Programme& programme, const Commande& c)
{
    juce::String s = programme.nom;
    if (*c.nom != 0)
        s << " " << c.nom;
    if (*c.positionnels.noms != 0)
        s << " " << c.positionnels.noms;
    // Only the command's own options are shown, to keep the line short; the common ones appear in
    // the command's full help.
    for (const auto& o : c.options)
        s << " [--" << o.nom << (o.prendValeur() ? " " + o.valeur : juce::String()) << "]";
    return s;
}

// `quoi` is not set here: LigneLue has to start out as Quoi::refus for executerLigne to reach its
// error branch. `avecUsage` adds the tool's usage after the error.
LigneLue refus (const juce::String& erreur, bool avecUsage = false)
{
    LigneLue lu;
    lu.erreur = erreur;
    lu.avecUsage = avecUsage;
    return lu;
}

const Option& trouverDeclaree (const Commande& commande, const char* nom)
{
    for (const auto* o : optionsDe (commande))
        if (juce::String (o->nom) == nom)
            return *o;
    jassertfalse; // a name the command's table does not declare: a typo in the command's code
    // Static, so that the reference stays valid after the return in a release build, where the
    // assertion does nothing.
    static const Option aucune = Option::drapeau ("", {});
    return aucune;
}

/** Reads `mots` as the options of `commande` (by name, and the form each was given in) and its
    positionals; an empty string when they are all right, else the refusal. */
juce::String lireMots (const Commande& commande, const juce::StringArray& mots, juce::StringArray& positionnels,
                       std::map<juce::String, juce::String>& options, std::map<juce::String, juce::String>& formes)
{
    const auto declarees = optionsDe (commande);
    bool optionsFinies = false;
    for (int i = 0; i < mots.size(); ++i)
    {
        const auto& mot = mots[i];
        // Only the first "--" is a marker. After it each word is a positional, a second "--" or a
        // file name starting with a dash included.
        if (! optionsFinies && mot == "--")
        {
            optionsFinies = true;
            continue;
        }
        // A lone "-" is a positional too, not an option without a letter.
        if (optionsFinies || ! mot.startsWith ("-") || mot == "-")
        {
            positionnels.add (mot);
            continue;
        }

        const auto* option = trouverOption (declarees, mot);
        if (option == nullptr)
            return optionInconnue (commande, mot);

        const auto forme = mot.upToFirstOccurrenceOf ("=", false, false);
        // Only a long name can carry its value after '='; a letter takes it from the next word.
        const bool jointe = mot.startsWith ("--") && mot.contains ("=");
        // Stays empty for a flag. A separate value is the next word whatever it looks like, so
        // "--name -3" gives "-3"; stepping `i` keeps that word from being read again as an option.
        juce::String valeur;
        if (! option->prendValeur())
        {
            if (jointe)
                return forme + " takes no value";
        }
        else if (jointe)
            valeur = mot.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < mots.size())
            valeur = mots[++i];
        else
            return forme + " needs a value (" + option->valeur + ")";

        // Looked up by long name, so that two forms of one option meet: "-q --quiet" is refused as
        // "--quiet is given twice (as -q and --quiet)".
        if (const auto f = formes.find (option->nom); f != formes.end())
            return forme + " is given twice" + (f->second != forme ? " (as " + f->second + " and " + forme + ")" : juce::String());
        // A value is refused under the option's long name when it was given by its letter.
        if (auto r = refusValeur (*option, mot.startsWith ("--") ? forme : "--" + juce::String (option->nom), valeur); r.isNotEmpty())
            return r;
        // Kept under the long name whichever form was typed, which is the only name contient and
        // valeur look for.
        options[option->nom] = valeur;
        formes[option->nom] = forme;
    }
    return {};
}
}

// The makers build on one another: texte starts from a flag, entier and parmi from texte, and
// nombre from entier. A change to one reaches those built on it.
Option Option::drapeau (const char* nom, const juce::String& aide)
{
    Option o;
    o.nom = nom;
    o.aide = aide;
    return o;
}

Option Option::texte (const char* nom, const juce::String& valeur, const juce::String& aide)
{
    auto o = drapeau (nom, aide);
    o.genre = Genre::texte;
    o.valeur = valeur;
    return o;
}

Option Option::entier (const char* nom, const juce::String& valeur, const juce::String& aide, const juce::String& quoi, int bas, int haut)
{
    auto o = texte (nom, valeur, aide);
    o.genre = Genre::entier;
    o.quoi = quoi;
    o.bas = bas;
    o.haut = haut;
    return o;
}

Option Option::nombre (const char* nom, const juce::String& valeur, const juce::String& aide, const juce::String& quoi, double bas, double haut)
{
    // The zeros only fill the places of entier's int bounds, which would cut 0.5 down to 0; the
    // real bounds are set as doubles below.
    auto o = entier (nom, valeur, aide, quoi, 0, 0);
    o.genre = Genre::nombre;
    o.bas = bas;
    o.haut = haut;
    return o;
}

Option Option::parmi (const char* nom, const juce::StringArray& choix, const juce::String& aide)
{
    // Up to three choices stand in the help as "a|b|c". A longer list is shown as NAME there, and
    // a refusal still spells it out through plage().
    auto o = texte (nom, choix.size() <= 3 ? choix.joinIntoString ("|") : juce::String ("NAME"), aide);
    o.genre = Genre::choix;
    o.choix = choix;
    return o;
}

juce::String Option::plage() const
{
    switch (genre)
    {
        case Genre::drapeau:
        case Genre::texte:
            return {};
        case Genre::choix:
        {
            // Works on a copy without its last choice: a, b and c give "a, b or c", and a single
            // choice gives itself alone.
            auto debut = choix;
            debut.removeRange (choix.size() - 1, 1);
            return debut.joinIntoString (", ") + (choix.size() > 1 ? " or " : "") + choix[choix.size() - 1];
        }
        case Genre::entier:
        case Genre::nombre:
            // Bounds 0 and 1 read "from 0 to 1", or "above 0 and at most 1" when basExclu is set.
            // refusValeur puts this after "needs" and `quoi`, and the help puts it in brackets.
            return (basExclu ? "above " + borne (bas) + " and at most " : "from " + borne (bas) + " to ") + borne (haut)
                   + (unite.isNotEmpty() ? " " + unite : juce::String());
    }
    return {};
}

const std::vector<Option>& optionsCommunes()
{
    // Built once and kept until the program ends, because optionsDe hands out pointers into it and
    // lireLigne compares addresses in it.
    static const std::vector<Option> communes {
        Option::drapeau ("help", "print this help").alias ('h'),
        Option::drapeau ("quiet", "print errors only: no progress, notes or summaries (what the command is for, as analyse's figures, still prints)").alias ('q'),
        Option::drapeau ("verbose", "print the details of the work too: what is loaded, with which settings, where").alias ('v'),
    };
    return communes;
}

bool ArgumentsLus::contient (const char* nom) const
{
    // The result is dropped on purpose: the call is there to trip the assertion when the command
    // asks for a name it never declared.
    trouverDeclaree (*commande, nom);
    return options.count (nom) != 0;
}

juce::String ArgumentsLus::valeur (const char* nom) const
{
    if (const auto o = options.find (nom); o != options.end())
        return o->second;
    // Without a default this is an empty string. A default is taken as written, since only typed
    // values go through refusValeur.
    return juce::String (trouverDeclaree (*commande, nom).defaut);
}

int ArgumentsLus::entier (const char* nom) const
{
    jassert (trouverDeclaree (*commande, nom).genre == Option::Genre::entier);
    // A typed value was already checked by lireMots, so 0 comes up only when the option was not
    // given and its default is missing or unreadable.
    return lireEntier (valeur (nom)).value_or (0);
}

double ArgumentsLus::nombre (const char* nom) const
{
    jassert (trouverDeclaree (*commande, nom).genre == Option::Genre::nombre);
    return (double) lireNombre (valeur (nom)).value_or (0.0f);
}

// Decides in a fixed order: help or version as the first word, common options before the command,
// the command, a request for help further on, then the options and the number of positionals. The
// first thing that does not fit ends the reading with a refusal.
LigneLue lireLigne (const Programme& programme, const juce::StringArray& mots)
{
    // With no words at all, JUCE gives an empty string for this index. The line then falls through
    // to the unnamed command or to "no command given".
    const auto& premier = mots[0];
    // Plain "help" counts only here, as the first word; --help and -h are looked for further on as
    // well.
    if (premier == optionAide().nom || demandeAide (premier))
    {
        LigneLue lu;
        lu.quoi = LigneLue::Quoi::aide;
        if (mots.size() > 2)
            return refus (premier + " takes one command at most");
        if (mots.size() == 2 && (lu.commande = trouverCommande (programme, mots[1])) == nullptr)
            return refus (commandeInconnue (programme, mots[1]), true);
        return lu;
    }
    // Not one of the common options, so it is answered only as the first word.
    if (premier == "--version")
    {
        if (mots.size() > 1)
            return refus ("--version takes no arguments");
        LigneLue lu;
        lu.quoi = LigneLue::Quoi::version;
        return lu;
    }

    // -q and -v may come before the command, as in git's and sox's lines.
    std::vector<const Option*> communes;
    for (const auto& o : optionsCommunes())
        communes.push_back (&o);
    int i = 0;
    juce::StringArray avant;
    for (; i < mots.size() && mots[i].startsWith ("-") && mots[i] != "-" && mots[i] != "--"; ++i)
    {
        const auto* o = trouverOption (communes, mots[i]);
        // Comparing addresses works because `communes` points into the same static table as
        // optionAide().
        if (o == &optionAide())
        {
            LigneLue lu;
            lu.quoi = LigneLue::Quoi::aide;
            return lu;
        }
        if (o == nullptr)
        {
            // A tool with a command of no name reads the rest as its options.
            if (commandeSansNom (programme) != nullptr)
                break;
            const auto proche = mots[i].startsWith ("--") ? plusProche (mots[i].substring (2), { optionAide().nom, "version", "quiet", "verbose" })
                                                          : juce::String();
            return refus ("unknown option " + mots[i] + (proche.isNotEmpty() ? "; did you mean --" + proche + "?" : juce::String (" before any command")),
                          true);
        }
        // Set aside rather than applied: lireMots reads these with the rest, so "-q COMMAND -q" is
        // refused as a repeat and "--quiet=1" as a flag with a value.
        avant.add (mots[i]);
    }

    const Commande* commande = nullptr;
    // A plain word here must be the name of a command, even in a tool whose unnamed command takes
    // positionals. The end of the line or a word with a dash leads to the unnamed command.
    if (i < mots.size() && ! mots[i].startsWith ("-"))
    {
        if ((commande = trouverCommande (programme, mots[i])) == nullptr)
            return refus (commandeInconnue (programme, mots[i]), true);
        ++i;
    }
    else if ((commande = commandeSansNom (programme)) == nullptr)
        return refus ("no command given", true);

    // Help wins over any other word, as a user who asks for it on a line that went wrong wants.
    for (int j = i; j < mots.size() && mots[j] != "--"; ++j)
        if (demandeAide (mots[j]))
        {
            // The words are not yet sorted into options and values, so -h asks for help even where
            // it would have been the value of the option before it.
            LigneLue lu;
            lu.quoi = LigneLue::Quoi::aide;
            // Null makes executerLigne print the tool's whole usage, which is what an unnamed
            // command gets.
            lu.commande = *commande->nom != 0 ? commande : nullptr;
            return lu;
        }

    ArgumentsLus a (*commande);
    std::map<juce::String, juce::String> formes;
    auto suite = avant;
    // Starts at `i`, past the command's name, which must not be counted as a positional.
    suite.addArray (mots, i);
    if (auto r = lireMots (*commande, suite, a.positionnels, a.options, formes); r.isNotEmpty())
        return refus (r);
    // Each flag is quoted as it was typed, for example "give -q or --verbose, not both".
    if (a.options.count ("quiet") != 0 && a.options.count ("verbose") != 0)
        return refus ("give " + formes["quiet"] + " or " + formes["verbose"] + ", not both");

    const auto& p = commande->positionnels;
    const int n = a.positionnels.size();
    const auto nom = *commande->nom != 0 ? juce::String (commande->nom) : juce::String (programme.nom);
    const juce::String prend = *p.noms != 0 ? juce::String (p.noms) : juce::String ("no arguments but options");
    if (n < p.minimum)
        return refus (nom + " takes " + prend + "; got " + pluriel (n, "argument"));
    // Positions start at 0, so index `maximum` is the first word too many: with a maximum of 2,
    // the third one is named.
    if (n > p.maximum)
        return refus ("unexpected argument '" + a.positionnels[p.maximum] + "': " + nom + " takes " + prend);

    // The only result that carries `arguments`; executerLigne reads them for Quoi::travail alone.
    LigneLue lu;
    lu.quoi = LigneLue::Quoi::travail;
    lu.commande = commande;
    lu.arguments = std::move (a);
    return lu;
}

// Adds an "s" for every number but 1, so none reads "0 arguments". It suits only words with a
// regular plural.
juce::String pluriel (int n, const char* mot)
{
    return juce::String (n) + " " + mot + (n == 1 ? "" : "s");
}

juce::String usage (const Programme& programme)
{
    // The brackets around COMMAND tell the user that the tool also runs without one.
    const bool sansNom = commandeSansNom (programme) != nullptr;
    juce::String s = "usage: " + juce::String (programme.nom) + (sansNom ? " [COMMAND]" : " COMMAND") + " [ARGUMENTS] [OPTIONS]\n\n";
    for (const auto& c : programme.commandes)
        s << "  " << synopsis (programme, c) << "\n      " << c.resume << "\n";
    s << "\n"
      << programme.nom << " COMMAND --help tells a command's options; " << programme.nom << " --version prints the version.\n";
    if (programme.notes.isNotEmpty())
        s << "\n"
          << programme.notes << (programme.notes.endsWith ("\n") ? "" : "\n");
    return s;
}

juce::String usage (const Programme& programme, const Commande& commande)
{
    const auto options = optionsDe (commande);
    const auto gauche = [] (const Option& o) {
        return (o.court != 0 ? "-" + juce::String::charToString (o.court) + ", " : juce::String ("    ")) + "--" + o.nom
               + (o.prendValeur() ? " " + o.valeur : juce::String());
    };
    // A first pass finds the widest left column, so that the help texts line up two spaces past
    // it. An option without a letter gets four spaces, the width of "-q, ".
    int largeur = 0;
    for (const auto* o : options)
        largeur = std::max (largeur, gauche (*o).length());

    juce::String s = "usage: " + synopsis (programme, commande) + "\n" + commande.resume + "\n\noptions:\n";
    for (const auto* o : options)
    {
        juce::StringArray entre;
        // Choices are left out of the brackets: a short list already stands in the option's
        // `valeur`.
        if (const auto p = o->plage(); p.isNotEmpty() && o->genre != Option::Genre::choix)
            entre.add (p);
        if (o->defaut != nullptr)
            entre.add (juce::String ("default ") + o->defaut);
        if (o->ancien != nullptr)
            entre.add (juce::String ("also --") + o->ancien);
        // The brackets gather what applies, as in "(from 0 to 1; default 1)", and disappear when
        // nothing does.
        s << "  " << gauche (*o).paddedRight (' ', largeur + 2) << o->aide
          << (entre.isEmpty() ? juce::String() : " (" + entre.joinIntoString ("; ") + ")") << "\n";
    }
    if (commande.notes.isNotEmpty())
        s << "\n"
          << commande.notes << "\n";
    return s;
}

int executerLigne (const Programme& programme, int argc, const char* const* argv)
{
    nommerProgramme (programme.nom);

    // A file name is bytes: each word is read without losing one, UTF-8 or not.
    juce::StringArray mots;
    for (int i = 1; i < argc; ++i)
        mots.add (depuisOctets (argv[i]));

    const auto lu = lireLigne (programme, mots);
    switch (lu.quoi)
    {
        case LigneLue::Quoi::aide:
            std::cout << (lu.commande != nullptr ? usage (programme, *lu.commande) : usage (programme)) << std::flush;
            return 0;
        case LigneLue::Quoi::version:
            // ORVANE_VERSION has to be a string literal, since the compiler joins it to the space
            // before it.
            std::cout << programme.nom << " " ORVANE_VERSION << std::endl;
            return 0;
        case LigneLue::Quoi::travail:
            // Set before the command runs, so that its first message already obeys it. Both names
            // are declared for every command through optionsDe, and lireLigne has refused a line
            // that gives both.
            if (lu.arguments->contient ("quiet"))
                reglerBavardage (Bavardage::erreurs);
            else if (lu.arguments->contient ("verbose"))
                reglerBavardage (Bavardage::details);
            return lu.commande->executer (*lu.arguments);
        case LigneLue::Quoi::refus:
            break;
    }
    // Reached only by a refusal. Its messages go to standard error with codeRefus, whereas help
    // that was asked for goes to standard output with 0.
    ecrireErreur (lu.erreur);
    if (lu.avecUsage)
        std::cerr << usage (programme) << std::flush;
    return codeRefus;
}
}
