/*
 * Writes a text report on a plug-in module, in two stages. What can be read without an instance
 * comes first: the factory's classes for a VST3 module, the declared URIs for an LV2 bundle. The
 * module is then loaded once, and that instance is asked for its buses, layouts and parameters
 * before being prepared at several rates to read its latency. A failure stops the report where it
 * stands, so the lines already written stay in the stream.
 */
#include "hote/hebergement/Info.h"
#include "hote/hebergement/Module.h"

#include "engine/BlocHote.h"

#include <iomanip>

namespace hote
{
namespace
{
// Of the 16 bytes, those from 8 to 11 and from 12 to 15 are each read as four characters; the
// first eight are left out.
juce::String codesDe (const juce::uint8* id)
{
    // JUCE's class identifiers end with the manufacturer code and the plug-in code.
    return juce::String::fromUTF8 ((const char*) id + 8, 4) + " / " + juce::String::fromUTF8 ((const char*) id + 12, 4);
}

juce::String hexa (const juce::uint8* id)
{
    // A group size of 0 puts no spaces between the bytes: 16 of them give 32 digits in a row.
    return juce::String::toHexString (id, 16, 0).toUpperCase();
}

struct Disposition
{
    const char* nom;
    juce::AudioChannelSet entree, sortie;
};

void ecrireDispositions (juce::AudioPluginInstance& instance, std::ostream& o)
{
    using S = juce::AudioChannelSet;
    const Disposition dispositions[] = {
        { "mono -> mono", S::mono(), S::mono() },
        { "stereo -> stereo", S::stereo(), S::stereo() },
        { "mono -> stereo", S::mono(), S::stereo() },
        { "stereo -> mono", S::stereo(), S::mono() },
        { "LCR -> LCR", S::createLCR(), S::createLCR() },
        { "quad -> quad", S::quadraphonic(), S::quadraphonic() },
        { "5.1 -> 5.1", S::create5point1(), S::create5point1() },
    };

    o << "Layouts\n";
    for (const auto& d : dispositions)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (d.entree);
        l.outputBuses.add (d.sortie);
        // The instance is only asked whether it would take the layout, which is not applied: the
        // latencies measured later are those of the layout it was loaded with. The width holds for
        // the name alone, while the left alignment stays set on the stream.
        o << "  " << std::left << std::setw (18) << d.nom << (instance.checkBusesLayoutSupported (l) ? "accepted" : "refused") << '\n';
    }
}

void ecrireParametres (juce::AudioPluginInstance& instance, std::ostream& o)
{
    const auto& parametres = instance.getParameters();
    o << "Parameters (" << parametres.size() << ")\n";
    for (auto* p : parametres)
    {
        // A host sees the default as a normalised value from 0 to 1, whatever the parameter's own
        // range; getText turns that same value into what the user reads, so the two columns
        // describe one setting.
        const auto defaut = p->getDefaultValue();
        o << "  " << p->getParameterIndex() << "  " << std::left << std::setw (14) << ("\"" + p->getName (64) + "\"").toStdString()
          << " default " << std::setw (8) << juce::String (defaut, 4).toStdString()
          << " text " << std::setw (8) << ("\"" + p->getText (defaut, 64) + "\"").toStdString()
          << " unit " << std::setw (7) << ("\"" + p->getLabel() + "\"").toStdString()
          << " steps " << (p->getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps() ? juce::String ("continuous") : juce::String (p->getNumSteps()))
          << (p->isAutomatable() ? "  automatable" : "") << '\n';
    }
}

juce::Result ecrireUsine (const juce::File& module, std::ostream& o)
{
    Usine usine;
    // lireUsine opens the binary itself, apart from JUCE's hosting, so a module whose factory
    // cannot be read is reported before any attempt to create the effect.
    if (auto r = lireUsine (module, usine); r.failed())
        return r;

    o << "Factory     vendor \"" << usine.vendeur << "\", url \"" << usine.adresseWeb << "\", e-mail \"" << usine.courriel
      << "\", flags 0x" << juce::String::toHexString (usine.drapeaux) << '\n';
    for (size_t i = 0; i < usine.classes.size(); ++i)
    {
        const auto& c = usine.classes[i];
        o << "Class " << i << "     \"" << c.nom << "\", category \"" << c.categorie << "\", sub-categories \"" << c.sousCategories
          << "\", vendor \"" << c.vendeur << "\", version \"" << c.version << "\", SDK \"" << c.versionSdk << "\", flags "
          << c.drapeaux << ", cardinality 0x" << juce::String::toHexString (c.cardinalite) << "\n            id "
          << hexa (c.identifiant) << " (codes " << codesDe (c.identifiant) << ")\n";
    }
    return juce::Result::ok();
}
}

juce::Result ecrireInfo (const juce::File& module, std::ostream& o)
{
    // Only the name is looked at here; whether the module exists is found out when it is opened.
    const auto format = formatDuModule (module);
    if (! format)
        return juce::Result::fail ("not a .vst3 module or a .lv2 bundle: " + module.getFullPathName());

    o << "Module      " << module.getFullPathName() << " (" << nomFormat (*format) << ")\n";
    if (*format == Format::vst3)
    {
        if (auto r = ecrireUsine (module, o); r.failed())
            return r;
    }
    else
        o << "Plug-ins    " << urisDuPaquet (module).joinIntoString (", ") << '\n';

    juce::String erreur;
    // The 48 kHz given here only serves to create the instance: each latency below is read after
    // preparing it again at its own rate.
    auto instance = chargerModule (module, 48000.0, tailleBlocHote, erreur);
    if (instance == nullptr)
        return juce::Result::fail (erreur);

    o << "Effect      \"" << instance->getName() << "\", input bus \"" << instance->getBus (true, 0)->getName()
      << "\", output bus \"" << instance->getBus (false, 0)->getName() << "\", MIDI in " << (instance->acceptsMidi() ? "yes" : "no")
      << ", MIDI out " << (instance->producesMidi() ? "yes" : "no") << '\n';
    ecrireDispositions (*instance, o);
    ecrireParametres (*instance, o);

    o << "Latency    ";
    // Latency is counted in samples, so a fixed delay gives a count that grows with the rate: 1 ms
    // is 48 samples at 48 kHz and 96 at 96 kHz.
    for (double taux : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        // preparer also runs an empty block and the message loop, so the latency is read once the
        // plug-in has had the chance to report a change.
        preparer (*instance, taux, tailleBlocHote);
        o << ' ' << instance->getLatencySamples() << " at " << taux / 1000.0 << " kHz;";
        // Each preparation is matched by a release before the next rate, as a host does when it
        // stops playback.
        instance->releaseResources();
    }
    o << " (samples)\n"
      << "Tail        " << instance->getTailLengthSeconds() << " s\n"
      << "Programs    " << instance->getNumPrograms() << ", current " << instance->getCurrentProgram() << ", name \""
      << instance->getProgramName (0) << "\"\n";
    return juce::Result::ok();
}
}
