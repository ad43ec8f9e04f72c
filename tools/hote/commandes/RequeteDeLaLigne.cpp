#include "hote/commandes/RequeteDeLaLigne.h"
#include "hote/commandes/ChoixModule.h"
#include "hote/masterisation/Cible.h"
#include "hote/masterisation/PlafondCodec.h"
#include "hote/masterisation/Profils.h"

#include "parametres/Definitions.h"

namespace hote
{
namespace
{
/** Reads the target options into the request; the refusal when they do not hold together. */
juce::String lireCible (const ArgumentsLus& a, bool lot, Requete& d, bool& album)
{
    const auto* profil = a.contient ("profile") ? trouverProfil (a.valeur ("profile")) : nullptr;
    const bool niveau = profil != nullptr && profil->mesure == MesureCible::rms;
    if (niveau && a.contient ("target"))
        return juce::String ("--profile ") + profil->nom + " aims at an RMS of its own, not a loudness: drop --target";
    std::optional<double> cible, plafond;
    if (profil != nullptr)
    {
        d.profil = profil->nom;
        d.codecsApercu = profil->apercus;
        if (! niveau)
            cible = profil->cible;
        plafond = profil->plafond;
    }
    // A target of the user's own moves the profile's loudness window with it; a master louder
    // than what the profile's platform plays at may need a lower ceiling for its encoders.
    if (a.contient ("target"))
        cible = a.nombre ("target");
    if (profil != nullptr && cible)
        plafond = profil->creteMax (*cible);
    if (a.contient ("gain"))
        d.gain = mirelda::autoreglage::auDixieme (a.nombre ("gain"));
    if (a.contient ("ceiling"))
    {
        if (! cible && ! d.gain && profil == nullptr)
            return "--ceiling goes with --target, --profile or --gain; otherwise set plafond=VALUE";
        plafond = a.nombre ("ceiling");
    }
    // Snapped to the parameter's step here, as the module will take it, so that the engine's
    // simulations choose the gain at the ceiling the render runs at.
    if (plafond)
        d.plafond = definitionParametre (ids::plafond)->legale ((float) *plafond);
    if (cible)
        d.visee = mirelda::autoreglage::Visee { *cible, d.plafond, true };

    album = a.contient ("album");
    if (album && lot && (! d.visee || d.gain))
        return "--album needs a loudness target (--target or a --profile in LUFS), and chooses the gain itself";
    if (album && ! lot)
        return "--album is for a batch (-o DIR)";
    if (a.contient ("album-rule") && ! album)
        return "--album-rule goes with --album";
    if (d.gain && d.visee && ! album)
        return "give --gain or a target, not both";
    if (a.contient ("auto") && (d.visee || d.gain || niveau))
        return "--auto sets the gain as the plug-in's Auto would; drop it to aim at a target";
    return {};
}
}

juce::String depuisLaLigne (const ArgumentsLus& a, const juce::StringArray& donnes, bool lot, Requete& r, bool& album)
{
    r.tailleBloc = a.entier ("block");
    if (a.contient ("bits"))
        r.bits = a.entier ("bits");
    r.codec = a.contient ("codec") ? a.valeur ("codec") : juce::String();
    r.debit = a.contient ("bitrate") ? a.valeur ("bitrate") : juce::String();
    r.dither = lireDither (a.valeur ("dither").toStdString()).value_or (ModeDither::tpdf); // the table admits its words alone
    if (a.contient ("preview-codec"))
        for (const auto& texte : juce::StringArray::fromTokens (a.valeur ("preview-codec"), ",", ""))
        {
            CodecApercu codec;
            if (auto refus = lireCodecApercu (texte.trim(), codec); refus.failed())
                return refus.getErrorMessage();
            r.codecsApercu.add (texte.trim());
        }
    if (a.contient ("rate"))
        r.taux = a.entier ("rate");
    r.doubleMono = a.contient ("dual-mono");
    if (auto refus = lireCible (a, lot, r, album); refus.isNotEmpty())
        return refus;
    for (const auto& donne : donnes)
    {
        const auto id = donne.upToFirstOccurrenceOf ("=", false, false);
        if ((r.visee || r.gain || r.profil.isNotEmpty()) && (id == ids::entree || id == ids::plafond || id == ids::delta))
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
        if (! reglage)
            return refus;
        poserReglage (r.reglages, *reglage);
    }
    r.automatique = a.contient ("auto");
    r.sansEtiquettes = a.contient ("no-tags");
    if (a.contient ("tags"))
        r.etiquettesSonie = lireSchema (a.valeur ("tags")); // the table admits its words alone
    return {};
}

void appliquerLivrable (const ArgumentsLus& a, const juce::File& sortie, Requete& r)
{
    const auto* profil = trouverProfil (r.profil);
    if (profil == nullptr)
        return;
    const auto& livrable = profil->livrable;
    if (! a.contient ("rate") && livrable.taux > 0)
        r.taux = livrable.taux;
    if (sortie != juce::File() && ! sortie.hasFileExtension (livrable.extension))
        return;
    if (! a.contient ("bits") && livrable.bits > 0)
        r.bits = livrable.bits;
    if (! a.contient ("bitrate") && livrable.debit != nullptr)
        r.debit = livrable.debit;
}
}
