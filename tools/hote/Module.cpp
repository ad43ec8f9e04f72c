/*
 * Two separate ways into a VST3 module, and what is needed to use one once loaded. lireUsine opens
 * the binary directly and copies what its factory declares, without creating a plug-in.
 * chargerModule goes through JUCE to get a running instance, in which trouverParametre then finds
 * a parameter by its text ID.
 */
#include "hote/Module.h"

#include "commun/Boucle.h"

#include <pluginterfaces/base/ipluginbase.h>

namespace hote
{
namespace
{
juce::String texte (const char* s, size_t taille)
{
    // The fields have a fixed size, and one filled to the end may lack its closing zero: the
    // length is bounded by the field.
    return juce::String::fromUTF8 (s, (int) strnlen (s, taille));
}
}

juce::Result lireUsine (const juce::File& chemin, Usine& usine)
{
    // The layout of a bundle on Linux: "X.vst3" holds "X.vst3/Contents/x86_64-linux/X.so".
    const auto binaire = chemin.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (chemin.getFileNameWithoutExtension() + ".so");
    // Closes the library when it goes out of scope, so all that outlives this function must be a
    // copy and the factory must be released before the return.
    juce::DynamicLibrary bibliotheque;
    if (! bibliotheque.open (binaire.getFullPathName()))
        return juce::Result::fail ("cannot load " + binaire.getFullPathName());

    using Fabrique = Steinberg::IPluginFactory* (*)();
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
    // Stays null if the module has only the first factory interface, and the loop below then reads
    // the shorter class record.
    Steinberg::IPluginFactory2* usine2 = nullptr;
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
            // An identifier is 16 raw bytes, zeros included, so it is not read as text.
            memcpy (classe.identifiant, c.cid, 16);
            classe.drapeaux = c.classFlags;
            classe.cardinalite = c.cardinality;
        }
        else
        {
            // This record has no vendor, version, subcategories or flags; those fields keep the
            // values ClasseVst3 starts with.
            Steinberg::PClassInfo c;
            base->getClassInfo (i, &c);
            classe.nom = texte (c.name, sizeof (c.name));
            classe.categorie = texte (c.category, sizeof (c.category));
            memcpy (classe.identifiant, c.cid, 16);
            classe.cardinalite = c.cardinality;
        }
        usine.classes.push_back (classe);
    }

    // queryInterface added a reference of its own, so both pointers are released.
    if (usine2 != nullptr)
        usine2->release();
    base->release();
    return juce::Result::ok();
}

std::unique_ptr<juce::AudioPluginInstance> chargerModule (const juce::File& chemin, double tauxEchantillonnage,
                                                          int tailleBloc, juce::String& erreur)
{
    if (! chemin.exists())
    {
        erreur = "no such module: " + chemin.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, chemin.getFullPathName());
    if (descriptions.isEmpty())
    {
        erreur = "not a VST3 module with an effect: " + chemin.getFullPathName();
        return nullptr;
    }

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    // Only the first effect found is loaded. On failure JUCE puts the reason in erreur and the
    // instance is null.
    auto instance = formats.createPluginInstance (*descriptions[0], tauxEchantillonnage, tailleBloc, erreur);
    // Lets messages posted during loading be handled before the caller uses the instance.
    pomperMessages();
    return instance;
}

void pomperMessages (int millisecondes)
{
    // The condition is never met, so the time given is what ends the loop.
    outils::Boucle().tournerJusqua ([] { return false; }, millisecondes);
}

juce::AudioProcessorParameter* trouverParametre (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // The same mapping the VST3 wrapper uses for a text ID (kept positive for hosts that need it).
    const auto numero = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);

    // Only hosted parameters carry an ID to compare. The mask clears the sign bit: a hash of -1 is
    // looked up as "2147483647". An unknown ID gives null.
    for (auto* p : instance.getParameters())
        if (auto* avecId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); avecId != nullptr && avecId->getParameterID() == numero)
            return p;

    return nullptr;
}
}
