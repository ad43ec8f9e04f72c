/*
 * Turns the program's words into a command to run, a help or version request, or a refusal, using
 * nothing but the table it is given. lancer drives it: lireLigne parses without printing or
 * running anything and returns a LigneLue, on which lancer then acts. Commands read their values
 * back through ArgumentsLus, which falls back on the table's defaults. The helpers at the top
 * serve the messages, above all the suggestion of a near name for a mistyped one.
 */
#include "hote/LigneCommande.h"

#include "hote/Octets.h"

#include "parametres/Nombre.h"

#include <iostream>

namespace hote
{
namespace
{
// Kept out of the commands' tables: lireLigne looks for it by itself, and usage and optionInconnue
// add it to their lists.
const Option optionAide { "help", nullptr, "print this help", nullptr, 'h' };

/** Whether the word asks for help: --help or -h. */
bool demandeAide (const juce::String& mot)
{
    return mot == juce::String ("--") + optionAide.nom || mot == juce::String ("-") + optionAide.alias;
}

/** Edits between two words (a swap of neighbours is one), to suggest the word meant. */
int distance (const juce::String& a, const juce::String& b)
{
    const int n = a.length(), m = b.length();
    // d[i][j] is the distance between the first i letters of a and the first j of b. Against an
    // empty word it is the other's length, which fills the first row and column.
    std::vector<std::vector<int>> d ((size_t) n + 1, std::vector<int> ((size_t) m + 1));
    for (int i = 0; i <= n; ++i)
        d[(size_t) i][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][(size_t) j] = j;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
        {
            const auto ii = (size_t) i, jj = (size_t) j;
            // In order: a letter removed, a letter added, a letter replaced (free when both are
            // the same).
            d[ii][jj] = std::min ({ d[ii - 1][jj] + 1, d[ii][jj - 1] + 1, d[ii - 1][jj - 1] + (a[i - 1] != b[j - 1]) });
            // The last two letters of each are the same pair crossed. "redner" is thus 1 from
            // "render", where two replacements would make 2.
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
        // A candidate of 4 letters allows 2 edits and one of 12 allows 4. The length less one caps
        // it, so a name of 2 letters allows 1 and a single letter none.
        const int limite = std::min (std::max (2, c.length() / 3), c.length() - 1);
        if (std::abs (mot.length() - c.length()) > limite)
            continue; // too far whatever its letters, and no table to fill for a long word
        // Strictly nearer only: between equals the first candidate stays, so the table's order
        // decides.
        if (const int d = distance (mot, c); d < meilleure && d <= limite)
        {
            meilleure = d;
            meilleur = c;
        }
    }
    return meilleur;
}

const Commande* trouverCommande (const std::vector<Commande>& commandes, const juce::String& nom)
{
    for (const auto& c : commandes)
        if (nom == c.nom)
            return &c;
    return nullptr;
}

juce::String commandeInconnue (const std::vector<Commande>& commandes, const juce::String& nom)
{
    juce::StringArray noms;
    for (const auto& c : commandes)
        noms.add (c.nom);
    const auto proche = plusProche (nom, noms);
    return "unknown command '" + nom + "'" + (proche.isEmpty() ? juce::String() : "; did you mean '" + proche + "'?");
}

/** The option of `commande` that `mot` names: "--nom" (a value after '=' aside) or "-a". */
const Option* trouverOption (const Commande& commande, const juce::String& mot)
{
    const bool longue = mot.startsWith ("--");
    // "--gain=-3" is looked up as "gain". A short form is compared whole, so "-j4" finds nothing
    // and the value has to be the next word: "-j 4".
    const auto nom = longue ? mot.substring (2).upToFirstOccurrenceOf ("=", false, false) : mot.substring (1);
    for (const auto& o : commande.options)
        if (longue ? nom == o.nom : (o.alias != 0 && nom == juce::String::charToString (o.alias)))
            return &o;
    return nullptr;
}

juce::String optionInconnue (const Commande& commande, const juce::String& mot)
{
    if (! mot.startsWith ("--"))
        return "unknown option " + mot + " for " + commande.nom;

    const auto nom = mot.substring (2).upToFirstOccurrenceOf ("=", false, false);
    // Options turned down on purpose come before any guess at spelling: "signal --module x" gets
    // "signal loads no module: it writes a program of its own; --module is not an option of
    // signal".
    for (const auto& e : commande.ecartees)
        if (nom == e.nom)
            return juce::String (commande.nom) + " " + e.raison + "; --" + nom + " is not an option of " + commande.nom;

    juce::StringArray noms;
    for (const auto& o : commande.options)
        noms.add (o.nom);
    // Added by hand, as the table lacks it, so that "--hlep" can lead to --help.
    noms.add (optionAide.nom);
    const auto proche = plusProche (nom, noms);
    return "unknown option --" + nom + " for " + commande.nom + (proche.isEmpty() ? juce::String() : "; did you mean --" + proche + "?");
}

juce::String synopsis (const Commande& c)
{
    // For signal this gives "orvane-hote signal OUT [--seconds S] [--rate R]".
    juce::String s = juce::String (programme) + " " + c.nom;
    if (*c.positionnels.noms != 0)
        s << " " << c.positionnels.noms;
    for (const auto& o : c.options)
        s << " [--" << o.nom << (o.valeur != nullptr ? juce::String (" ") + o.valeur : juce::String()) << "]";
    return s;
}

LigneLue refus (const juce::String& erreur, bool avecUsage = false)
{
    LigneLue lu;
    lu.erreur = erreur;
    lu.avecUsage = avecUsage;
    return lu;
}

const Option& trouverDeclaree (const Commande& commande, const char* nom)
{
    // One side is made a juce::String so that the letters are compared, not the addresses of two
    // char pointers.
    const auto o = std::find_if (commande.options.begin(), commande.options.end(), [nom] (const Option& d) { return juce::String (d.nom) == nom; });
    if (o != commande.options.end())
        return *o;
    jassertfalse; // a name the command's table does not declare: a typo in the command's code
    // Static, since a reference to it is returned: where assertions are compiled out, the caller
    // goes on with this empty option.
    static const Option aucune { "", nullptr, "" };
    return aucune;
}
}

bool ArgumentsLus::contient (const char* nom) const
{
    // Called for its assertion alone, which catches an undeclared name that would otherwise just
    // read as not given.
    trouverDeclaree (*commande, nom);
    return options.count (nom) != 0;
}

juce::String ArgumentsLus::valeur (const char* nom) const
{
    // A value given wins even when empty: "--seconds=" returns "", not the default 4.
    if (const auto o = options.find (nom); o != options.end())
        return o->second;
    return juce::String (trouverDeclaree (*commande, nom).defaut);
}

LigneLue lireLigne (const std::vector<Commande>& commandes, const juce::StringArray& mots)
{
    if (mots.isEmpty())
        return refus ("no command given", true);

    const auto& premier = mots[0];
    // The bare word "help" counts too, in first place only, so no command can bear that name.
    if (premier == optionAide.nom || demandeAide (premier))
    {
        LigneLue lu;
        lu.quoi = LigneLue::Quoi::aide;
        if (mots.size() > 2)
            return refus (premier + " takes one command at most");
        // Without a second word lu.commande stays null, which lancer takes as a request for the
        // general usage.
        if (mots.size() == 2 && (lu.commande = trouverCommande (commandes, mots[1])) == nullptr)
            return refus (commandeInconnue (commandes, mots[1]), true);
        return lu;
    }
    if (premier == "--version")
    {
        if (mots.size() > 1)
            return refus ("--version takes no arguments");
        LigneLue lu;
        lu.quoi = LigneLue::Quoi::version;
        return lu;
    }
    if (premier.startsWith ("-"))
    {
        const auto proche = premier.startsWith ("--") ? plusProche (premier.substring (2), { optionAide.nom, "version" }) : juce::String();
        return refus ("unknown option " + premier + (proche.isNotEmpty() ? "; did you mean --" + proche + "?" : juce::String (" before any command")),
                      true);
    }

    const auto* commande = trouverCommande (commandes, premier);
    if (commande == nullptr)
        return refus (commandeInconnue (commandes, premier), true);

    // Help wins over any other word, as a user who asks for it on a line that went wrong wants.
    for (int i = 1; i < mots.size() && mots[i] != "--"; ++i)
        if (demandeAide (mots[i]))
        {
            LigneLue lu;
            lu.quoi = LigneLue::Quoi::aide;
            lu.commande = commande;
            return lu;
        }

    // Options and positional words may come in any order, so the counts are checked only after the
    // loop.
    ArgumentsLus a (*commande);
    bool optionsFinies = false;
    for (int i = 1; i < mots.size(); ++i)
    {
        const auto& mot = mots[i];
        // Only the first "--" is dropped; a later one is an ordinary word. After it, a file named
        // "-x.wav" can be given as it is.
        if (! optionsFinies && mot == "--")
        {
            optionsFinies = true;
            continue;
        }
        // A lone "-" is a positional word, not an option without a name.
        if (optionsFinies || ! mot.startsWith ("-") || mot == "-")
        {
            a.positionnels.add (mot);
            continue;
        }

        const auto* option = trouverOption (*commande, mot);
        if (option == nullptr)
            return refus (optionInconnue (*commande, mot));

        // What the messages quote: "--jobs" for "--jobs=4", but "-j" if the short form was typed.
        const auto forme = mot.upToFirstOccurrenceOf ("=", false, false);
        const bool jointe = mot.startsWith ("--") && mot.contains ("=");
        // Without '=', the next word is the value whatever it starts with, so "--gain -3" reads
        // -3. Moving i on keeps that word from being read again as an option or a positional.
        juce::String valeur;
        if (option->valeur == nullptr)
        {
            if (jointe)
                return refus (forme + " takes no value");
        }
        else if (jointe)
            valeur = mot.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < mots.size())
            valeur = mots[++i];
        else
            return refus (forme + " needs a value (" + option->valeur + ")");

        // Options are stored under their long name, so "-o A --sortie B" is caught as given twice.
        if (a.options.count (option->nom) != 0)
            return refus (forme + " is given twice");
        a.options[option->nom] = valeur;
    }

    const auto& p = commande->positionnels;
    const int n = a.positionnels.size();
    const juce::String prend = *p.noms != 0 ? juce::String (p.noms) : juce::String ("no arguments but options");
    if (n < p.minimum)
        return refus (juce::String (commande->nom) + " takes " + prend + "; got " + pluriel (n, "argument"));
    // Names the first word too many: for "signal a b" the maximum is 1, and positionnels[1] is
    // "b".
    if (n > p.maximum)
        return refus ("unexpected argument '" + a.positionnels[p.maximum] + "': " + commande->nom + " takes " + prend);

    LigneLue lu;
    lu.quoi = LigneLue::Quoi::travail;
    lu.commande = commande;
    // Filled on this path alone; lancer dereferences it only for travail.
    lu.arguments = std::move (a);
    return lu;
}

juce::String pluriel (int n, const char* mot)
{
    return juce::String (n) + " " + mot + (n == 1 ? "" : "s");
}

std::optional<double> nombreEntre (const juce::String& texte, double bas, double haut)
{
    const auto v = lireNombre (texte);
    // Both bounds are themselves accepted.
    if (! v || *v < bas || *v > haut)
        return std::nullopt;
    return (double) *v;
}

std::optional<int> entierEntre (const juce::String& texte, int bas, int haut)
{
    const auto v = lireEntier (texte);
    if (! v || *v < bas || *v > haut)
        return std::nullopt;
    return v;
}

juce::String refusExtension (const juce::File& fichier, const juce::String& qui, const char* format, const char* extension)
{
    // JUCE compares extensions without regard to case, so "x.PNG" passes for ".png".
    if (fichier.hasFileExtension (extension))
        return {};
    return qui + " writes " + format + ": " + fichier.getFileName() + " does not end in " + extension;
}

juce::String usage (const std::vector<Commande>& commandes)
{
    juce::String s = "usage: " + juce::String (programme) + " COMMAND [ARGUMENTS] [OPTIONS]\n\n";
    for (const auto& c : commandes)
        s << "  " << synopsis (c) << "\n      " << c.resume << "\n";
    s << "\n" << programme << " COMMAND --help tells a command's options; " << programme << " --version prints the version.\n";
    return s;
}

juce::String usage (const Commande& commande)
{
    std::vector<const Option*> options;
    for (const auto& o : commande.options)
        options.push_back (&o);
    options.push_back (&optionAide);

    // The left column of an option's line. Four spaces stand in for "-o, " where there is no
    // alias, which keeps the long names aligned.
    const auto gauche = [] (const Option& o)
    {
        return (o.alias != 0 ? "-" + juce::String::charToString (o.alias) + ", " : juce::String ("    ")) + "--" + o.nom
             + (o.valeur != nullptr ? juce::String (" ") + o.valeur : juce::String());
    };
    // A first pass finds the widest left column, so that the second can pad each line to it, plus
    // two spaces.
    int largeur = 0;
    for (const auto* o : options)
        largeur = std::max (largeur, gauche (*o).length());

    juce::String s = "usage: " + synopsis (commande) + "\n" + commande.resume + "\n\noptions:\n";
    for (const auto* o : options)
        s << "  " << gauche (*o).paddedRight (' ', largeur + 2) << o->aide
          << (o->defaut != nullptr ? juce::String (" (default ") + o->defaut + ")" : juce::String()) << "\n";
    if (commande.notes != nullptr)
        s << "\n" << commande.notes << "\n";
    return s;
}

int lancer (const std::vector<Commande>& commandes, int argc, const char* const* argv)
{
    // A file name is bytes: each word is read without losing one, UTF-8 or not.
    juce::StringArray mots;
    // Starts at 1, as argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i)
        mots.add (depuisOctets (argv[i]));

    const auto lu = lireLigne (commandes, mots);
    // Each case but refus returns from here; a command's own exit code becomes the program's.
    switch (lu.quoi)
    {
        case LigneLue::Quoi::aide:
            std::cout << (lu.commande != nullptr ? usage (*lu.commande) : usage (commandes)) << std::flush;
            return 0;
        case LigneLue::Quoi::version:
            std::cout << programme << " " ORVANE_VERSION << std::endl;
            return 0;
        case LigneLue::Quoi::travail:
            return lu.commande->executer (*lu.arguments);
        case LigneLue::Quoi::refus:
            break;
    }
    // The error comes first, then the list of commands, wanted only when the first word was absent
    // or not recognised. Both go to standard error, leaving standard output to results.
    refuser (lu.erreur);
    if (lu.avecUsage)
        std::cerr << usage (commandes) << std::flush;
    return codeRefus;
}

int refuser (const juce::String& message)
{
    // Returning the code lets a command end with "return refuser (...)".
    std::cerr << prefixeErreur << lisible (message) << std::endl;
    return codeRefus;
}

int echouer (const juce::String& message)
{
    std::cerr << prefixeErreur << lisible (message) << std::endl;
    return codeEchec;
}
}
