/*
 * Builds outgoing messages as JSON objects and turns received bytes back into checked values.
 * Sending runs from a message builder through texteJson to versOctets. Receiving runs the other
 * way: lireMessage scans the raw bytes before the parser sees them, then the field readers test
 * each value's type before converting it. Bad input comes out as a void var, an empty string or
 * nullopt rather than an exception. No state is kept between calls.
 */
#include "reseau/Messages.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace mirelda::reseau
{
juce::var nouveauMessage (const char* type)
{
    auto* objet = new juce::DynamicObject();
    objet->setProperty ("type", type);
    // The var made from this pointer takes a counted reference, so the object is freed with its
    // last var.
    return objet;
}

namespace
{
juce::var avecChamp (juce::var message, const char* champ, const juce::var& valeur)
{
    // Copying a var that holds an object shares the object, so this changes the caller's message
    // too. The message must hold an object, since the pointer is not checked.
    message.getDynamicObject()->setProperty (champ, valeur);
    return message;
}
}

juce::var messageParametres (const juce::var& rapport) { return avecChamp (nouveauMessage (types::parametres), "parametres", rapport); }
juce::var messagePiste (const juce::String& piste) { return avecChamp (nouveauMessage (types::piste), "piste", piste); }
juce::var messageBienvenue() { return nouveauMessage (types::bienvenue); }

juce::var messageReglerBrut (const juce::String& parametre, double brut)
{
    return avecChamp (avecChamp (nouveauMessage (types::regler), "parametre", parametre), "brut", brut);
}

juce::var messageReglerValeur (const juce::String& parametre, double valeur)
{
    return avecChamp (avecChamp (nouveauMessage (types::regler), "parametre", parametre), "valeur", valeur);
}

juce::String texteJson (const juce::var& message)
{
    const auto texte = juce::JSON::toString (message, true, 15);
    // A quick test that may match without a BEL: the path C:\audio is written as C:\\audio, which
    // also contains a backslash and an a. The loop below takes the two backslashes as one pair and
    // copies the a unchanged.
    if (! texte.contains ("\\a"))
        return texte;

    // Outside strings a backslash never appears, and inside them every backslash starts an
    // escape: reading them pairwise finds exactly the BELs.
    juce::String corrige;
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c != '\\')
            corrige << c;
        else if (const auto suivant = p.getAndAdvance(); suivant == 'a')
            corrige << "\\u0007";
        else
            corrige << c << suivant;
    }
    return corrige;
}

juce::MemoryBlock versOctets (const juce::var& message)
{
    const auto texte = texteJson (message);
    return { texte.toRawUTF8(), texte.getNumBytesAsUTF8() };
}

namespace
{
/** Whether the number starting at `texte` is within the parser's limits; `fin` is set past it. */
bool nombreAcceptable (const char* texte, std::size_t taille, std::size_t& fin) noexcept
{
    std::size_t i = texte[0] == '-' ? 1 : 0;
    const auto chiffres = [&] {
        const auto debut = i;
        while (i < taille && texte[i] >= '0' && texte[i] <= '9')
            ++i;
        return i - debut;
    };

    // A minus that no digit follows is no JSON, and the parser would read whatever follows it
    // (a string's characters, say) as digits.
    const auto entiers = chiffres();
    // For -12.5e3, counting starts after the minus and finds 2 integer digits, then 1 exponent
    // digit, and `fin` becomes 7. Leading zeros count towards the limit.
    bool acceptable = entiers > 0 && entiers <= (std::size_t) chiffresEntiersMax;
    if (i < taille && texte[i] == '.')
    {
        ++i;
        // Fraction digits have no limit of their own; only the total length bounds them.
        chiffres();
    }
    if (i < taille && (texte[i] == 'e' || texte[i] == 'E'))
    {
        if (++i < taille && (texte[i] == '+' || texte[i] == '-'))
            ++i;
        // Once the number is refused the exponent digits are not skipped, so `fin` is only
        // meaningful on success.
        acceptable = acceptable && chiffres() <= (std::size_t) chiffresExposantMax;
    }

    fin = i;
    return acceptable && i <= (std::size_t) longueurNombreMax;
}
}

bool texteAcceptable (const char* texte, std::size_t taille) noexcept
{
    int profondeur = 0;
    bool dansChaine = false;
    bool echappe = false;

    for (std::size_t i = 0; i < taille; ++i)
    {
        const char c = texte[i];
        if (dansChaine)
        {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == '"')
                dansChaine = false;
        }
        else if (c == '"')
            dansChaine = true;
        else if (c == '[' || c == '{')
        {
            if (++profondeur > profondeurMax)
                return false;
        }
        else if (c == ']' || c == '}')
            --profondeur;
        else if (c == '-' || (c >= '0' && c <= '9'))
        {
            std::size_t longueur = 0;
            if (! nombreAcceptable (texte + i, taille - i, longueur))
                return false;
            // The loop adds one itself: -12 at index 4 has length 3, so i becomes 6 and the next
            // character read is at 7.
            i += longueur - 1;
        }
    }
    // Only depth and number sizes are judged here; an unclosed string or bracket passes and is
    // left to the parser.
    return true;
}

juce::var lireMessage (const juce::MemoryBlock& charge)
{
    const auto* octets = static_cast<const char*> (charge.getData());
    const auto taille = (int) charge.getSize();

    // JSON text holds no raw NUL, and the framework's UTF-8 check stops at the first one: the
    // bytes after it would reach a decoder that reads invalid bytes as characters, digits included.
    if (taille == 0 || std::memchr (octets, 0, (std::size_t) taille) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (octets, taille)
        || ! texteAcceptable (octets, (std::size_t) taille))
        return {};

    juce::var message;
    if (juce::JSON::parse (juce::String::fromUTF8 (octets, taille), message).failed())
        return {};
    // This may be an array rather than an object; typeDe then gives an empty string.
    return message;
}

juce::String typeDe (const juce::var& message) { return lireTexte (message, "type"); }

juce::String lireTexte (const juce::var& message, const char* champ)
{
    const auto& valeur = message.getProperty (champ, {});
    return valeur.isString() ? valeur.toString() : juce::String();
}

std::optional<float> lireReel (const juce::var& message, const char* champ)
{
    const auto& valeur = message.getProperty (champ, {});
    if (! (valeur.isInt() || valeur.isInt64() || valeur.isDouble()))
        return std::nullopt;

    const double v = valeur;
    // The scan lets 1e999 through, though a double ends near 1.8e308.
    if (! std::isfinite (v))
        return std::nullopt;

    // Limiting comes before the cast because narrowing a double outside the float range is
    // undefined; 1e300 becomes the largest float.
    constexpr double plusGrand = std::numeric_limits<float>::max();
    return (float) juce::jlimit (-plusGrand, plusGrand, v);
}

std::optional<Reglage> lireReglage (const juce::var& message)
{
    const auto& parametre = message.getProperty ("parametre", {});
    if (! parametre.isString())
        return std::nullopt;

    // Presence alone decides: with "brut" set to "x" and "valeur" to 0.5, the result is nothing.
    const bool brut = message.hasProperty ("brut");
    if (const auto nombre = lireReel (message, brut ? "brut" : "valeur"))
        return Reglage { parametre.toString(), *nombre, brut };
    return std::nullopt;
}
}
