#include "hote/hebergement/Reglage.h"

#include "parametres/Definitions.h"
#include "parametres/Nombre.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace hote
{
namespace
{
/** Where the parameter stands among the plug-in's, in the order the host sees them. */
int rangDansLaTable (const juce::String& id)
{
    int i = 0;
    for (const auto& d : definitionsParametres)
    {
        if (id == d.id)
            return i;
        ++i;
    }
    return i;
}

/** The shortest decimal that reads back to `x`; a negative zero with its point, which the
    framework's parser would read as the integer 0. */
template <typename Reel>
std::string decimalDe (Reel x)
{
    if (x == 0 && std::signbit (x))
        return "-0.0";
    char texte[32];
    const auto fin = std::to_chars (texte, texte + sizeof (texte), x).ptr;
    return { texte, fin };
}
}

std::string decimalCourt (double x) { return decimalDe (x); }
std::string decimalCourt (float x) { return decimalDe (x); }

std::optional<Reglage> lireReglage (const juce::String& id, const juce::String& texte, juce::String& refus)
{
    if (definitionParametre (id.toStdString()) == nullptr)
    {
        refus = "unknown parameter ID: " + id;
        return std::nullopt;
    }
    const auto nombre = lireNombre (texte);
    if (! nombre)
    {
        refus = "value of " + id + " is not a number: \"" + texte + "\"";
        return std::nullopt;
    }
    return Reglage { id, *nombre };
}

void poserReglage (std::vector<Reglage>& reglages, const Reglage& r)
{
    const auto meme = std::find_if (reglages.begin(), reglages.end(), [&] (const Reglage& x) { return x.id == r.id; });
    if (meme != reglages.end())
        *meme = r;
    else
        reglages.insert (std::find_if (reglages.begin(), reglages.end(),
                                       [&] (const Reglage& x) { return rangDansLaTable (x.id) > rangDansLaTable (r.id); }),
                         r);
}

juce::String enTexte (const Reglage& r)
{
    return r.id + "=" + juce::String (decimalCourt (r.brut));
}
}
