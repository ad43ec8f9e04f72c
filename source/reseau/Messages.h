#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The messages members and leaders exchange: JSON objects written on one line, fields in a fixed
// order, and read back from bytes that may come from any process on the machine.
namespace mirelda::reseau
{
/** The message kinds, the value of each message's "type". */
namespace types
{
inline constexpr const char* bonjour = "bonjour";
inline constexpr const char* parametres = "parametres";
inline constexpr const char* piste = "piste";
inline constexpr const char* bienvenue = "bienvenue";
inline constexpr const char* regler = "regler";
}

/** Objects nest three deep in the largest message (message, report, parameter). The parser
    recurses once per level, so a peer could exhaust a thread's stack with a deep enough text:
    anything deeper than this is refused before it is parsed. */
inline constexpr int profondeurMax = 16;

/** The parser reads a number's integer digits into a 64-bit integer and its exponent into an
    int, and overflows on longer ones; our numbers are short. Longer ones are refused unparsed. */
inline constexpr int chiffresEntiersMax = 18;
inline constexpr int chiffresExposantMax = 4;
inline constexpr int longueurNombreMax = 40;

/** An object holding "type" first; the caller adds the other fields in their order. */
juce::var nouveauMessage (const char* type);

juce::var messageParametres (const juce::var& rapport);
juce::var messagePiste (const juce::String& piste);
juce::var messageBienvenue();
juce::var messageReglerBrut (const juce::String& parametre, double brut);
juce::var messageReglerValeur (const juce::String& parametre, double valeur);

/** The single-line JSON text of a message or report, numbers with at most 15 decimals, and
    every control character escaped as JSON allows (the framework writes BEL as "\a", which
    JSON has no escape for). */
juce::String texteJson (const juce::var& message);

/** The payload of a message: its JSON text in UTF-8, without a terminating zero. */
juce::MemoryBlock versOctets (const juce::var& message);

/** The message a payload holds, or a void var when the bytes hold a NUL, are not valid UTF-8,
    not acceptable (above) or not JSON. */
juce::var lireMessage (const juce::MemoryBlock& charge);

/** Whether the JSON text `texte` is safe to hand to the parser: no array or object nests
    deeper than `profondeurMax`, and no number is longer than the limits above (what lies
    inside strings does not count). */
bool texteAcceptable (const char* texte, std::size_t taille) noexcept;

/** The message's "type", or empty when it is not an object or its "type" is not a string. */
juce::String typeDe (const juce::var& message);

/** A string field, or empty when it is absent or of another JSON type: a peer's number or
    object never turns into text that looks like a name. */
juce::String lireTexte (const juce::var& message, const char* champ);

/** A number field narrowed to a float, or nothing when it is absent, not a number (true and
    false included) or not finite. A finite value beyond the float range becomes the largest
    float of its sign, so it is limited like any other value out of range. */
std::optional<float> lireReel (const juce::var& message, const char* champ);

/** What a "regler" asks: the parameter, and its new raw value (`brut`) or normalised value. */
struct Reglage
{
    juce::String parametre;
    float nombre = 0.0f;
    bool brut = false;
};

/** The request a "regler" carries: "brut" when the message has one, else "valeur"; nothing
    when "parametre" is not a string or the value used is absent, not a number or not finite (a
    request without a usable value must not set anything, least of all to 0, and a "brut" of
    the wrong type is ignored rather than replaced by a "valeur" it was meant to override). */
std::optional<Reglage> lireReglage (const juce::var& message);
}
