#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace hote
{
class ArgumentsLus;
struct LigneLue;

/** An option of a command: `--nom VALUE` (or `--nom=VALUE`), or a flag `--nom` when it takes no
    value; `-a VALUE` or `-a` too when it has a short alias. */
struct Option
{
    const char* nom;              // without its dashes: "seconds" for --seconds
    const char* valeur;           // its value as the usage names it ("S", "vst3|lv2"); nullptr for a flag
    const char* aide;             // one line
    const char* defaut = nullptr; // the value it has when not given, which the usage tells
    char alias = 0;               // 'o' for -o; 0 for none ('h' is every command's -h, --help)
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
    int maximum = 0;       // sansLimite: as many as given ("one or more" with a minimum of 1)
};

/** One command of the host: the function that runs it, and what it takes. */
struct Commande
{
    const char* nom;
    int (*executer) (const ArgumentsLus&); // returns the exit code: 0, refuser's or echouer's
    const char* resume;                    // one line: what it does
    Positionnels positionnels;
    std::vector<Option> options;
    std::vector<OptionEcartee> ecartees {};
    const char* notes = nullptr;           // more lines under the command's options
};

/** A command line read against its command's declaration: the options given, and the words that
    are not options. */
class ArgumentsLus
{
public:
    explicit ArgumentsLus (const Commande& commande) : commande (&commande) {}

    const Commande* commande;
    juce::StringArray positionnels;

    /** Whether the option `nom` (without its dashes; one the command declares) was given. */
    bool contient (const char* nom) const;

    /** The value the option `nom` was given, as typed; else its default; else empty. */
    juce::String valeur (const char* nom) const;

private:
    friend LigneLue lireLigne (const std::vector<Commande>&, const juce::StringArray&);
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
    juce::String erreur; // one line, without the program's name
    bool avecUsage = false;
};

/** Reads a command line (`mots`: the words after the program's name) against a table of commands.
    `COMMAND --help` (or -h) anywhere before `--`, `help [COMMAND]`, `--help`, `-h` and `--version`
    ask for help or the version. An unknown command or option is refused with the nearest one
    suggested; so are an option missing its value, a flag given one, an option given twice and
    too few or too many positionals. After `--`, every word is a positional. */
LigneLue lireLigne (const std::vector<Commande>& commandes, const juce::StringArray& mots);

/** The usage of every command, one line each. */
juce::String usage (const std::vector<Commande>& commandes);

/** A command's usage, with its options, one line each, and its notes. */
juce::String usage (const Commande& commande);

/** Reads the command line against `commandes` and does what it asks for; returns the exit code:
    0, 2 for a bad command line, or the command's own. */
int lancer (const std::vector<Commande>& commandes, int argc, const char* const* argv);

/** What starts every error line: the program's name, then ": ". */
inline constexpr const char* programme = "orvane-hote";
inline constexpr const char* prefixeErreur = "orvane-hote: ";

/** The exit codes, apart for a script to tell them: all done; a failure at work (nothing written
    under a final name for what failed); a command line refused before any work; a result written
    that is not what was asked (a loudness target not reached, an input that ends before its header
    says); stopped by an interruption (SIGINT or SIGTERM). */
inline constexpr int codeReussi = 0, codeEchec = 1, codeRefus = 2, codeNonConforme = 3, codeInterrompu = 130;

/** Prints "orvane-hote: `message`" on standard error, on one line whatever names it holds (see
    lisible); returns 2, the exit code of a bad command line. */
int refuser (const juce::String& message);

/** Prints "orvane-hote: `message`" on standard error, on one line; returns 1, the exit code of a failure at work. */
int echouer (const juce::String& message);

/** "1 file", "2 files": a count and its noun, plural but for one. */
juce::String pluriel (int n, const char* mot);

/** A number of the line within [bas, haut], or nothing. */
std::optional<double> nombreEntre (const juce::String& texte, double bas, double haut);

/** A whole number of the line within [bas, haut], or nothing. */
std::optional<int> entierEntre (const juce::String& texte, int bas, int haut);

/** Why `fichier` cannot be what `qui` writes, `format` files ending in `extension` ("--image
    writes a PNG: x.jpg does not end in .png"); empty when it can. */
juce::String refusExtension (const juce::File& fichier, const juce::String& qui, const char* format, const char* extension);
}
