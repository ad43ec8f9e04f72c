/*
 * Turns parsed options and id=value words into one checked Requete. depuisLaLigne has lireCible
 * settle target, gain and ceiling first, because its check of the settings depends on them; it
 * then chooses the module and passes each setting through lireReglage and poserReglage. An empty
 * string means success, and after a refusal the request may be partly filled.
 */
#include "hote/Requete.h"
#include "hote/ChoixModule.h"
#include "hote/Cible.h"

#include "parametres/Definitions.h"
#include "parametres/Nombre.h"

#include <algorithm>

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
    // An ID outside the table gets the table's size, and so ranks after every known one.
    return i;
}

/** Reads the target options into the request; the refusal when they do not hold together. */
juce::String lireCible (const ArgumentsLus& a, bool lot, Requete& d, bool& album)
{
    if (a.contient ("target") && a.contient ("preset"))
        return "give --target or --preset, not both";
    std::optional<double> cible, plafond;
    if (a.contient ("preset"))
    {
        // `p` is used without a test: the parser must already have accepted the preset's name.
        const auto* p = trouverPreset (a.valeur ("preset"));
        cible = p->cible;
        plafond = p->plafond;
    }
    if (a.contient ("target"))
        cible = a.nombre ("target");
    if (a.contient ("gain"))
        d.gain = mirelda::autoreglage::auDixieme (a.nombre ("gain"));
    // Read after the preset, so an explicit --ceiling replaces the preset's own.
    if (a.contient ("ceiling"))
    {
        if (! cible && ! d.gain)
            return "--ceiling goes with --target, --preset or --gain; otherwise set plafond=VALUE";
        plafond = a.nombre ("ceiling");
    }
    // Snapped to the parameter's step here, as the module will take it, so that the engine's
    // simulations choose the gain at the ceiling the render runs at.
    if (plafond)
        d.plafond = definitionParametre (ids::plafond)->legale ((float) *plafond);
    // Must follow the snapping above, so that target and request hold the same ceiling. With
    // neither preset nor --ceiling, that is the value the request came with, -1 dBTP by default.
    if (cible)
        d.visee = mirelda::autoreglage::Visee { *cible, d.plafond, true };

    album = a.contient ("album");
    if (album && lot && (! d.visee || d.gain))
        return "--album needs a target (--target or --preset), and chooses the gain itself";
    if (album && ! lot)
        return "--album is for a batch (-o DIR)";
    if (d.gain && d.visee && ! album)
        return "give --gain or a target, not both";
    if (a.contient ("auto") && (d.visee || d.gain))
        return "--auto sets the gain as the plug-in's Auto would; drop it to aim at a target";
    return {};
}
}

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
    // Keeps one setting per parameter, in table order. A repeated ID is overwritten where it
    // stands; a new one goes before the first of higher rank, or at the end if there is none: rank
    // 2 added to ranks 0 and 3 lands between them. operator== relies on this, since it compares
    // the lists in order.
    const auto meme = std::find_if (reglages.begin(), reglages.end(), [&] (const Reglage& x) { return x.id == r.id; });
    if (meme != reglages.end())
        *meme = r;
    else
        reglages.insert (std::find_if (reglages.begin(), reglages.end(),
                                       [&] (const Reglage& x) { return rangDansLaTable (x.id) > rangDansLaTable (r.id); }),
                         r);
}

juce::String depuisLaLigne (const ArgumentsLus& a, const juce::StringArray& donnes, bool lot, Requete& r, bool& album)
{
    r.tailleBloc = a.entier ("block");
    if (a.contient ("bits"))
        r.bits = a.entier ("bits");
    if (auto refus = lireCible (a, lot, r, album); refus.isNotEmpty())
        return refus;
    for (const auto& donne : donnes)
    {
        const auto id = donne.upToFirstOccurrenceOf ("=", false, false);
        // Only the ID counts, not the value: even delta=0 is refused beside a target or a gain.
        if ((r.visee || r.gain) && (id == ids::entree || id == ids::plafond || id == ids::delta))
            return donne + ": with a target or a gain the host sets entree and plafond, and delta has no loudness to aim at"
                   + (id == ids::plafond ? "; use --ceiling" : "");
    }
    if (auto res = choisirModule (a, r.module); res.failed())
        return res.getErrorMessage();
    // Read once, here: every file of a batch renders with the same values, and a bad one is
    // refused before any of them starts.
    for (const auto& donne : donnes)
    {
        juce::String refus;
        const auto reglage = lireReglage (donne.upToFirstOccurrenceOf ("=", false, false), donne.fromFirstOccurrenceOf ("=", false, false), refus);
        // The first bad setting ends the reading, with those before it already in the request.
        if (! reglage)
            return refus;
        poserReglage (r.reglages, *reglage);
    }
    r.automatique = a.contient ("auto");
    return {};
}

bool Requete::operator== (const Requete& o) const
{
    // Two absent targets are equal, an absent and a present one differ, and the members are read
    // only when both are there.
    const auto visees = [] (const auto& a, const auto& b) {
        return a.has_value() == b.has_value() && (! a || (a->cible == b->cible && a->plafond == b->plafond && a->attenuation == b->attenuation));
    };
    // Numbers are compared exactly, without tolerance. A field added to Requete must be added here
    // too, or requests that differ only in it would pass for the same.
    return module == o.module && entree == o.entree && sortie == o.sortie && rapport == o.rapport && image == o.image
           && tailleBloc == o.tailleBloc && bits == o.bits && visees (visee, o.visee) && gain == o.gain && plafond == o.plafond
           && automatique == o.automatique && reglages == o.reglages;
}
}
