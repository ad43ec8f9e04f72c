#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <map>
#include <optional>
#include <vector>

// The command line of the tools, one parser for both: each program declares its commands and
// their typed options in a table, from which the parsing, the checks of every value, the usage
// and the "did you mean" all come (ffmpeg's option tables are the model).
namespace outils
{
class ArgumentsLus;
struct LigneLue;

/** An option of a command: `--nom VALUE` (or `--nom=VALUE`), or a flag `--nom` when it takes no
    value; `-a VALUE` or `-a` too when it has a short alias, and `--ancien` when it had another
    name once, which scripts written for it may still use. The parser checks the value against its
    kind and range before any command sees it. */
struct Option
{
    enum class Genre
    {
        drapeau, // no value
        texte,   // any value
        entier,  // a whole number within [bas, haut]
        nombre,  // a decimal number within [bas, haut] (above bas when basExclu)
        choix    // one of `choix`
    };

    const char* nom = ""; // without its dashes: "seconds" for --seconds
    Genre genre = Genre::drapeau;
    juce::String valeur;          // its value as the usage names it ("S", "vst3|lv2"); empty for a flag
    juce::String aide;            // one line
    const char* defaut = nullptr; // the value it has when not given, which the usage tells
    char court = 0;               // 'o' for -o; 0 for none
    const char* ancien = nullptr; // the name it was released under, still read ("cible" for --target)
    double bas = 0.0, haut = 0.0;
    bool basExclu = false;
    juce::String quoi;  // what a number is, for a refusal: "a whole number of samples"
    juce::String unite; // after its range in a refusal: "Hz"
    juce::StringArray choix;

    static Option drapeau (const char* nom, const juce::String& aide);
    static Option texte (const char* nom, const juce::String& valeur, const juce::String& aide);
    static Option entier (const char* nom, const juce::String& valeur, const juce::String& aide, const juce::String& quoi, int bas, int haut);
    static Option nombre (const char* nom, const juce::String& valeur, const juce::String& aide, const juce::String& quoi, double bas, double haut);
    static Option parmi (const char* nom, const juce::StringArray& choix, const juce::String& aide);

    Option& parDefaut (const char* v)
    {
        defaut = v;
        return *this;
    }
    Option& alias (char c)
    {
        court = c;
        return *this;
    }
    Option& autrefois (const char* nomAncien)
    {
        ancien = nomAncien;
        return *this;
    }
    Option& auDessusDe (double v)
    {
        bas = v;
        basExclu = true;
        return *this;
    }
    Option& en (const juce::String& u)
    {
        unite = u;
        return *this;
    }
    /** Names its value in the usage by a word ("MODE"), where a choice's words would make the
        options' column too wide; its help then says the words. */
    Option& nommee (const juce::String& v)
    {
        valeur = v;
        return *this;
    }

    bool prendValeur() const { return genre != Genre::drapeau; }

    /** What the usage says of its values: "from 1 to 65536", "vst3 or lv2"; empty when any goes. */
    juce::String plage() const;
};

/** An option that other commands have and this one refuses with a reason of its own, where
    "unknown option" would leave the user guessing: "analyse loads no module: it runs the
    plug-in's own code; --module is not an option of analyse". */
struct OptionEcartee
{
    const char* nom;    // without its dashes
    const char* raison; // what follows the command's name: "loads no module: it runs the plug-in's own code"
};

/** The words of a command that are not options, in their order. */
struct Positionnels
{
    static constexpr int sansLimite = std::numeric_limits<int>::max();
    const char* noms = ""; // for the usage and the messages: "IN OUT [id=value ...]", "IN..."
    int minimum = 0;
    int maximum = 0; // sansLimite: as many as given ("one or more" with a minimum of 1)
};

/** One command of a tool: the function that runs it, and what it takes. A command without a name
    is what the tool does when given none (the leader's live view). */
struct Commande
{
    const char* nom;
    int (*executer) (const ArgumentsLus&); // returns the exit code
    const char* resume;                    // one line: what it does
    Positionnels positionnels;
    std::vector<Option> options;
    std::vector<OptionEcartee> ecartees {};
    juce::String notes {}; // more lines under the command's options
};

/** A tool: its name and its commands. */
struct Programme
{
    const char* nom; // "orvane-hote"
    std::vector<Commande> commandes;
    juce::String notes {}; // more lines under the general usage
};

/** The options every command takes, and that may come before the command too: -h, -q, -v. */
const std::vector<Option>& optionsCommunes();

/** A command line read against its command's declaration: the options given, and the words that
    are not options. */
class ArgumentsLus
{
public:
    explicit ArgumentsLus (const Commande& commande) : commande (&commande) {}

    const Commande* commande;
    juce::StringArray positionnels;

    /** Whether the option `nom` (its name without dashes, not its old one; one the command
        declares) was given, under either name. */
    bool contient (const char* nom) const;

    /** The value the option `nom` was given, as typed; else its default; else empty. */
    juce::String valeur (const char* nom) const;

    /** The value of a whole-number option, given or its default, which the parser checked. */
    int entier (const char* nom) const;

    /** The value of a number option, given or its default, which the parser checked. */
    double nombre (const char* nom) const;

private:
    friend LigneLue lireLigne (const Programme&, const juce::StringArray&);
    std::map<juce::String, juce::String> options; // by name, without dashes; a flag's value is empty
};

/** What a command line asks for. */
struct LigneLue
{
    enum class Quoi
    {
        travail, // run `arguments`
        aide,    // print `commande`'s usage, or the general one without a command, on standard output
        version, // print the version on standard output
        refus    // print `erreur`, and the general usage when `avecUsage`, on standard error
    };
    Quoi quoi = Quoi::refus;
    std::optional<ArgumentsLus> arguments;
    const Commande* commande = nullptr; // the command read
    juce::String erreur;                // one line, without the program's name
    bool avecUsage = false;
};

/** Reads a command line (`mots`: the words after the program's name) against a program's table.
    `COMMAND --help` (or -h) anywhere before `--`, `help [COMMAND]`, `--help`, `-h` and `--version`
    ask for help or the version; -q and -v may come before the command or among its options. An
    unknown command or option is refused with the nearest one suggested; so are an option missing
    its value, a flag given one, a value out of its kind or range, an option given twice and too
    few or too many positionals. After `--`, every word is a positional. */
LigneLue lireLigne (const Programme& programme, const juce::StringArray& mots);

/** The usage of every command, one line each. */
juce::String usage (const Programme& programme);

/** A command's usage, with its options, one line each, and its notes. */
juce::String usage (const Programme& programme, const Commande& commande);

/** Reads the command line against `programme`, sets what the tool says (-q, -v) and does what
    the line asks for; returns the exit code: 0, codeRefus for a bad command line, or the
    command's own. Each word is read as bytes (depuisOctets): a file name keeps every one. */
int executerLigne (const Programme& programme, int argc, const char* const* argv);

/** "1 file", "2 files": a count and its noun, plural but for one. */
juce::String pluriel (int n, const char* mot);
}
