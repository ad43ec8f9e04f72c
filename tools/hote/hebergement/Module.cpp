/*
 * Reads what a plug-in module declares and turns it into a running instance. A VST3 module is
 * described by its factory and loaded by path; an LV2 bundle is described by its manifest and
 * loaded by URI, after a check that no other installed bundle would take its place. Both loads end
 * in the same creation step, which reports failure as a null instance and a message in erreur.
 * Once loaded, an instance is prepared, run on empty blocks and given time on the message loop by
 * the functions at the end.
 */
#include "hote/hebergement/Module.h"

#include "commun/Boucle.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <regex>

namespace hote
{
namespace
{
// The factory's texts sit in fixed-size arrays: the bounded length keeps the reading inside the
// array even when a text fills it with no final zero.
juce::String texte (const char* s, size_t taille)
{
    return juce::String::fromUTF8 (s, (int) strnlen (s, taille));
}
}

juce::Result lireUsine (const juce::File& chemin, Usine& usine)
{
    // The binary bears the bundle's name: for X.vst3 it is X.vst3/Contents/x86_64-linux/X.so.
    const auto binaire = chemin.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (chemin.getFileNameWithoutExtension() + ".so");
    // The library is closed when this object goes out of scope, and the factory's code with it.
    // What is kept in usine is therefore copied, and the factory is released before returning.
    juce::DynamicLibrary bibliotheque;
    if (! bibliotheque.open (binaire.getFullPathName()))
        return juce::Result::fail ("cannot load " + binaire.getFullPathName());

    using Fabrique = Steinberg::IPluginFactory* (*) ();
    auto fabrique = reinterpret_cast<Fabrique> (bibliotheque.getFunction ("GetPluginFactory"));
    if (fabrique == nullptr)
        return juce::Result::fail ("no GetPluginFactory in " + binaire.getFullPathName());

    // The module's own entry points are not called: the factory alone answers these questions,
    // which is what hosts read while scanning.
    auto* base = fabrique();
    if (base == nullptr)
        return juce::Result::fail ("the module returned no factory");

    Steinberg::PFactoryInfo info;
    base->getFactoryInfo (&info);
    usine.vendeur = texte (info.vendor, sizeof (info.vendor));
    usine.adresseWeb = texte (info.url, sizeof (info.url));
    usine.courriel = texte (info.email, sizeof (info.email));
    usine.drapeaux = info.flags;

    static const Steinberg::TUID iidUsine2 = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    Steinberg::IPluginFactory2* usine2 = nullptr;
    // The pointer stays null when the factory does not offer this interface. The classes are then
    // read in their basic form, which has no sub-categories, vendor, version or flags.
    base->queryInterface (iidUsine2, reinterpret_cast<void**> (&usine2));

    for (Steinberg::int32 i = 0; i < base->countClasses(); ++i)
    {
        ClasseVst3 classe;
        if (usine2 != nullptr)
        {
            Steinberg::PClassInfo2 c;
            usine2->getClassInfo2 (i, &c);
            classe = { texte (c.name, sizeof (c.name)), texte (c.category, sizeof (c.category)),
                       texte (c.subCategories, sizeof (c.subCategories)), texte (c.vendor, sizeof (c.vendor)),
                       texte (c.version, sizeof (c.version)), texte (c.sdkVersion, sizeof (c.sdkVersion)) };
            memcpy (classe.identifiant, c.cid, 16);
            classe.drapeaux = c.classFlags;
            classe.cardinalite = c.cardinality;
        }
        else
        {
            Steinberg::PClassInfo c;
            base->getClassInfo (i, &c);
            classe.nom = texte (c.name, sizeof (c.name));
            classe.categorie = texte (c.category, sizeof (c.category));
            memcpy (classe.identifiant, c.cid, 16);
            classe.cardinalite = c.cardinality;
        }
        usine.classes.push_back (classe);
    }

    // A successful query added a reference of its own, so it is given back separately from the one
    // GetPluginFactory returned.
    if (usine2 != nullptr)
        usine2->release();
    base->release();
    return juce::Result::ok();
}

// Decides by the extension alone, in upper or lower case, without looking at the disk.
std::optional<Format> formatDuModule (const juce::File& chemin)
{
    if (chemin.hasFileExtension ("vst3"))
        return Format::vst3;
    if (chemin.hasFileExtension ("lv2"))
        return Format::lv2;
    return std::nullopt;
}

// Unlike a file's extension, the name must match exactly: "VST3" gives none.
std::optional<Format> formatNomme (const juce::String& nom)
{
    if (nom == "vst3")
        return Format::vst3;
    if (nom == "lv2")
        return Format::lv2;
    return std::nullopt;
}

const char* nomFormat (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

// A missing or unreadable manifest reads as empty text and so gives an empty list, which callers
// take as no plug-in declared.
juce::StringArray urisDuPaquet (const juce::File& paquet)
{
    // The subjects that the manifest says are plug-ins: "<uri> a lv2:Plugin".
    const auto manifeste = paquet.getChildFile ("manifest.ttl").loadFileAsString().toStdString();
    // From "<urn:x> a lv2:Plugin ;" this captures urn:x. The word boundary keeps out longer names
    // that merely start with lv2:Plugin.
    static const std::regex greffon (R"(<([^<>\s]+)>\s+a\s+lv2:Plugin\b)");
    // A manifest may state the same subject twice; it is listed once, in the order of first
    // appearance.
    juce::StringArray uris;
    for (std::sregex_iterator i (manifeste.begin(), manifeste.end(), greffon), fin; i != fin; ++i)
        uris.addIfNotAlreadyThere (juce::String::fromUTF8 ((*i)[1].str().c_str()));
    return uris;
}

namespace
{
// The identifier is what the format searches by, a path for VST3 and a URI for LV2; chemin only
// serves the error message.
std::unique_ptr<juce::AudioPluginInstance> creer (juce::AudioPluginFormat& format, const juce::String& identifiant,
                                                  const juce::File& chemin, double taux, int tailleBloc, juce::String& erreur)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, identifiant);
    if (descriptions.isEmpty())
    {
        erreur = juce::String ("not a ") + format.getName() + " module with an effect: " + chemin.getFullPathName();
        return nullptr;
    }
    // Of several effects in one module, the first described is the one created. On failure JUCE
    // fills erreur and the null instance goes back to the caller.
    auto instance = format.createInstanceFromDescription (*descriptions[0], taux, tailleBloc, erreur);
    // Lets messages posted during the creation be handled before the caller touches the instance.
    pomperMessages();
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> chargerLv2 (const juce::File& paquet, double taux, int tailleBloc, juce::String& erreur)
{
    const auto uris = urisDuPaquet (paquet);
    if (uris.isEmpty())
    {
        erreur = "no plug-in declared in " + paquet.getChildFile ("manifest.ttl").getFullPathName();
        return nullptr;
    }

    // JUCE's LV2 hosting first loads every bundle of the usual folders, and of two bundles that
    // declare the same plug-in keeps the first it read: another copy installed there would be
    // loaded in place of this one.
    juce::LV2PluginFormat format;
    const auto usuels = format.getDefaultLocationsToSearch();
    // Links are resolved on both sides, so a link to this very bundle in a usual folder does not
    // count as another copy. Only the first URI is compared, since it is the one loaded below.
    for (int i = 0; i < usuels.getNumPaths(); ++i)
        for (const auto& autre : usuels[i].findChildFiles (juce::File::findDirectories, false, "*.lv2"))
            if (autre.getLinkedTarget() != paquet.getLinkedTarget() && urisDuPaquet (autre).contains (uris[0]))
            {
                erreur = "another bundle declares " + uris[0] + ": " + autre.getFullPathName()
                         + " (JUCE's LV2 hosting would load that one; remove it, or load it)";
                return nullptr;
            }

    // An LV2 plug-in is looked up by URI, not by path, so the folder that holds the bundle is
    // loaded first; without this, a bundle outside the usual folders would not be found.
    format.searchPathsForPlugins (juce::FileSearchPath (paquet.getParentDirectory().getFullPathName()), false, false);
    return creer (format, uris[0], paquet, taux, tailleBloc, erreur);
}
}

std::unique_ptr<juce::AudioPluginInstance> chargerModule (const juce::File& chemin, double tauxEchantillonnage,
                                                          int tailleBloc, juce::String& erreur)
{
    if (! chemin.exists())
    {
        erreur = "no such module: " + chemin.getFullPathName();
        return nullptr;
    }

    const auto format = formatDuModule (chemin);
    if (! format)
    {
        erreur = "not a .vst3 module or a .lv2 bundle: " + chemin.getFullPathName();
        return nullptr;
    }
    if (*format == Format::lv2)
        return chargerLv2 (chemin, tauxEchantillonnage, tailleBloc, erreur);

    juce::VST3PluginFormat vst3;
    return creer (vst3, chemin.getFullPathName(), chemin, tauxEchantillonnage, tailleBloc, erreur);
}

void preparer (juce::AudioPluginInstance& instance, double tauxEchantillonnage, int tailleBloc)
{
    instance.prepareToPlay (tauxEchantillonnage, tailleBloc);
    // The empty block comes after the preparation, since a plug-in may only process once prepared.
    tourner (instance);
}

void tourner (juce::AudioPluginInstance& instance)
{
    // JUCE processes in place, with one buffer for inputs and outputs, so it needs the larger
    // count: 1 in and 2 out take 2 channels. With zero samples, no audio passes, yet the plug-in
    // gets a call in which to take in parameter changes.
    juce::AudioBuffer<float> vide (std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), 0);
    juce::MidiBuffer midi;
    instance.processBlock (vide, midi);
    pomperMessages();
}

void pomperMessages (int millisecondes)
{
    // The condition never holds, so the loop is left to run for the time given.
    outils::Boucle().tournerJusqua ([] { return false; }, millisecondes);
}

juce::AudioProcessorParameter* trouverParametre (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // What each format makes of a text ID: the VST3 wrapper a number (its hash, kept positive for
    // hosts that need it), the LV2 one a URI under the plug-in's, which JUCE's LV2 hosting marks.
    const auto description = instance.getPluginDescription();
    // Clearing the top bit keeps the number positive: a hash of -1 becomes 2147483647. In LV2, the
    // ID gain of the plug-in urn:x becomes des:urn:x:gain.
    const auto attendu = description.pluginFormatName == "LV2" ? "des:" + description.fileOrIdentifier + ":" + id
                                                               : juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);

    // A parameter that carries no ID fails the cast and is passed over; when none matches, the
    // caller gets null.
    for (auto* p : instance.getParameters())
        if (auto* avecId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); avecId != nullptr && avecId->getParameterID() == attendu)
            return p;

    return nullptr;
}
}
