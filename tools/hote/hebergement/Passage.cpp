#include "hote/hebergement/Passage.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Lecture.h"
#include "hote/hebergement/Module.h"

#include "parametres/Definitions.h"

#include <optional>

namespace hote
{
namespace
{
juce::Result reglerParametres (juce::AudioPluginInstance& instance, const OptionsPassage& options)
{
    for (const auto& [id, brut] : options.reglages)
    {
        auto* p = trouverParametre (instance, id);
        if (p == nullptr)
            return juce::Result::fail ("unknown parameter ID: " + id);

        // A switch is on above one half; any other parameter takes its raw value through the
        // module's own conversion, which limits it to the range and snaps it to the step: the
        // module, not the host, owns the mapping of its raw values, and a text is how a host
        // hands it one. The value is the float read once, whose text reads back to itself.
        const bool interrupteur = p->getNumSteps() == 2;
        p->setValueNotifyingHost (interrupteur ? (brut > 0.5f ? 1.0f : 0.0f) : p->getValueForText (juce::String (brut)));
    }
    return juce::Result::ok();
}

/** The raw values the module runs with, read back from it: the plug-in limits and snaps what the
    host sets, and the host's own measurements must run the engine on the same values. */
Reglages reglagesDuModule (juce::AudioPluginInstance& instance)
{
    const auto brut = [&] (const char* id) {
        const auto* p = trouverParametre (instance, id);
        const auto& d = *definitionParametre (id);
        return p != nullptr ? d.depuisNormalisee (p->getValue()) : d.defaut;
    };
    Reglages r;
    r.entree = brut (ids::entree);
    r.plafond = brut (ids::plafond);
    r.caractere = brut (ids::caractere);
    r.douceur = brut (ids::douceur);
    r.delta = brut (ids::delta) > 0.5f;
    return r;
}

juce::AudioProcessor::BusesLayout disposition (int canaux)
{
    juce::AudioProcessor::BusesLayout d;
    d.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (canaux));
    d.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (canaux));
    return d;
}
}

juce::Result passerDansLeModule (const juce::File& module, const juce::File& entree, const juce::File& sortie, const OptionsPassage& options,
                                 const std::function<void (double)>& progression)
{
    Lecture lecture;
    if (auto r = lecture.ouvrir (entree); r.failed())
        return r;
    return passerDansLeModule (module, lecture, sortie, options, progression);
}

juce::Result passerDansLeModule (const juce::File& module, Lecture& lecture, const juce::File& sortie, const OptionsPassage& options,
                                 const std::function<void (double)>& progression)
{
    if (options.tailleBloc < 1)
        return juce::Result::fail ("block size must be at least 1");

    lecture.rembobiner();
    const int canaux = lecture.getNbCanaux();
    const double taux = lecture.getTaux();

    juce::String erreur;
    auto instance = chargerModule (module, taux, options.tailleBloc, erreur);
    if (instance == nullptr)
        return juce::Result::fail (erreur);

    // A module with stereo ports only (an LV2 one) takes a mono file on both of its channels, as
    // a host feeds a mono track through it; its left channel is the result.
    int canauxGreffon = canaux;
    if (! instance->setBusesLayout (disposition (canaux)))
    {
        if (canaux != 1 || ! instance->setBusesLayout (disposition (2)))
            return juce::Result::fail ("the module refuses a " + juce::AudioChannelSet::canonicalChannelSet (canaux).getDescription() + " layout");
        canauxGreffon = 2;
    }

    if (auto r = reglerParametres (*instance, options); r.failed())
        return r;

    preparer (*instance, taux, options.tailleBloc);
    const juce::int64 latence = instance->getLatencySamples();
    if (options.surDepart)
        options.surDepart ((int) latence, reglagesDuModule (*instance));

    // The plug-in's first `latence` output samples precede the first input sample: they are
    // dropped, and as many samples of silence are fed after the end to bring out the tail. The
    // end is where the reading ends, whatever the header claimed: the output holds as many
    // samples as were read.
    return ecrireAudio (options.transaction, sortie, taux, canaux, options.bits, [&] (juce::AudioFormatWriter& ecrivain) {
        juce::AudioBuffer<float> bloc (canauxGreffon, options.tailleBloc);
        juce::MidiBuffer midi;
        std::optional<juce::int64> total; // known once the reading has ended
        for (juce::int64 position = 0;; position += options.tailleBloc)
        {
            int n = options.tailleBloc;
            bloc.setSize (canauxGreffon, n, false, false, true);
            bloc.clear();
            if (! total)
            {
                const int lus = lecture.lire (bloc.getArrayOfWritePointers(), n);
                if (lus > 0)
                {
                    if (options.surEntree)
                        options.surEntree (bloc.getArrayOfReadPointers(), canaux, lus);
                    bloc.applyGain (0, lus, options.facteurHote);
                }
                if (lus < n)
                {
                    if (auto r = lecture.getEchec(); r.failed())
                        return r;
                    total = position + lus + latence;
                }
            }
            if (total)
                n = (int) std::min<juce::int64> (n, *total - position);
            if (n <= 0)
                break;
            bloc.setSize (canauxGreffon, n, true, false, true);
            if (canauxGreffon > canaux)
                bloc.copyFrom (1, 0, bloc, 0, 0, n);

            instance->processBlock (bloc, midi);

            const auto debut = std::max<juce::int64> (0, latence - position);
            const auto fin = (juce::int64) n;
            if (fin > debut && ! ecrivain.writeFromAudioSampleBuffer (bloc, (int) debut, (int) (fin - debut)))
                return juce::Result::fail ("cannot write " + sortie.getFullPathName());
            if (fin > debut && options.surSortie)
            {
                const float* ecrits[2] = { bloc.getReadPointer (0, (int) debut), bloc.getReadPointer (canaux > 1 ? 1 : 0, (int) debut) };
                options.surSortie (ecrits, canaux, (int) (fin - debut));
            }

            if (progression)
                progression (total ? (double) (position + n) / (double) std::max<juce::int64> (1, *total) : lecture.getAvance());
        }
        instance->releaseResources();
        return juce::Result::ok();
    });
}
}
