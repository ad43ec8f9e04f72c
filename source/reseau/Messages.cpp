#include "reseau/Messages.h"

#include <cmath>
#include <limits>

namespace mirelda::reseau
{
juce::var nouveauMessage (const char* type)
{
    auto* objet = new juce::DynamicObject();
    objet->setProperty ("type", type);
    return objet;
}

namespace
{
juce::var avecChamp (juce::var message, const char* champ, const juce::var& valeur)
{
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

juce::String texteJson (const juce::var& message) { return juce::JSON::toString (message, true, 15); }

juce::MemoryBlock versOctets (const juce::var& message)
{
    const auto texte = texteJson (message);
    return { texte.toRawUTF8(), texte.getNumBytesAsUTF8() };
}

bool profondeurAcceptable (const char* texte, std::size_t taille) noexcept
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
    }
    return true;
}

juce::var lireMessage (const juce::MemoryBlock& charge)
{
    const auto* octets = static_cast<const char*> (charge.getData());
    const auto taille = (int) charge.getSize();

    if (taille == 0 || ! juce::CharPointer_UTF8::isValidString (octets, taille)
        || ! profondeurAcceptable (octets, (std::size_t) taille))
        return {};

    juce::var message;
    if (juce::JSON::parse (juce::String::fromUTF8 (octets, taille), message).failed())
        return {};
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
    if (! std::isfinite (v))
        return std::nullopt;

    constexpr double plusGrand = std::numeric_limits<float>::max();
    return (float) juce::jlimit (-plusGrand, plusGrand, v);
}

std::optional<Reglage> lireReglage (const juce::var& message)
{
    const auto& parametre = message.getProperty ("parametre", {});
    if (! parametre.isString())
        return std::nullopt;

    if (const auto brut = lireReel (message, "brut"))
        return Reglage { parametre.toString(), *brut, true };
    if (const auto valeur = lireReel (message, "valeur"))
        return Reglage { parametre.toString(), *valeur, false };
    return std::nullopt;
}
}
