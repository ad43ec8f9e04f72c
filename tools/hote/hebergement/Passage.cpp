#include "hote/hebergement/Passage.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Lecture.h"
#include "hote/hebergement/Module.h"

#include "parametres/Definitions.h"

#include <juce_audio_basics/juce_audio_basics.h>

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

/** The seed of an integer output's dither: a hash of what decides the output, the settings the
    module runs with and every sample of the input, read in a pass of their own before the render.
    The input, not the output: the plug-in's floats may differ in their last bit between processors
    (its fused multiply-adds), where a seed drawn from them would change every dithered sample; a
    whole file, not block by block, so that two files alike in their first blocks (a silent
    lead-in) do not share their dither there. */
juce::Result graineDither (Lecture& lecture, const OptionsPassage& options, const Reglages& reglages, int bits, std::uint64_t& graine)
{
    EmpreinteDither empreinte;
    empreinte.ajouter (nomDither (options.dither));
    for (double nombre : { (double) bits, lecture.getTaux(), (double) lecture.getNbCanaux(), (double) options.facteurHote,
                           (double) reglages.entree, (double) reglages.plafond, (double) reglages.caractere, (double) reglages.douceur,
                           reglages.delta ? 1.0 : 0.0 })
        empreinte.ajouter (nombre);

    constexpr int taillePasse = 65536;
    const int canaux = lecture.getNbCanaux();
    juce::AudioBuffer<float> bloc (canaux, taillePasse);
    lecture.rembobiner();
    for (;;)
    {
        const int lus = lecture.lire (bloc.getArrayOfWritePointers(), taillePasse);
        empreinte.ajouter (bloc.getArrayOfReadPointers(), canaux, lus);
        if (lus < taillePasse)
            break;
    }
    if (auto r = lecture.getEchec(); r.failed())
        return r;
    lecture.rembobiner();
    graine = empreinte.graine();
    return juce::Result::ok();
}

/** The gain that keeps an integer output under the module's ceiling once quantised: the limiter
    holds the true peak at its ceiling, and the quantiser then moves each sample by up to its
    largest error. The ceiling's parameter moves in steps of 0.1 dB; a gain of (ceiling - error) /
    ceiling after the module lowers the ceiling by the error exactly, in linear terms: 0.0005 dB
    at 16 bits with TPDF under -1 dBTP, 0.004 dB shaped. What the error adds between samples,
    beyond its bound at them, is within what the engine leaves under its ceiling of its own
    (0.02 dB and more by an ideal reconstruction, some 70 LSB at 16 bits). None for a delta
    output, the part the processing removes, which has no ceiling. */
float gainSousPlafond (const Reglages& reglages, ModeDither mode, int bits)
{
    if (reglages.delta)
        return 1.0f;
    const double plafond = juce::Decibels::decibelsToGain ((double) reglages.plafond);
    return (float) ((plafond - erreurMax (mode, bits)) / plafond);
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
    // Under 32 bits is integers, which the quantiser makes; 32 bits and lossy codecs take floats.
    // The caller checked that the output takes its format: should it not, this says why.
    const DemandeSortie demande { options.bits, lecture.getBitsEntiers(), options.codec, options.debit };
    auto format = formatSortie (sortie, demande);
    if (! format)
        return verifierSortieAudio (sortie, demande);
    const int bits = format->bits;
    const bool entiers = format->entiers();

    lecture.rembobiner();
    const int canaux = lecture.getNbCanaux();
    const double taux = lecture.getTaux();
    if (auto refus = refusDither (options.dither, taux); refus && entiers)
        return juce::Result::fail (lecture.getFichier().getFileName() + ": " + *refus);
    if (auto refus = refusTaux (*format, (int) taux))
        return juce::Result::fail ("cannot write " + sortie.getFileName() + ": " + *refus);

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

    const auto reglages = reglagesDuModule (*instance);
    std::uint64_t graine = 0;
    float gain = 1.0f;
    if (entiers)
    {
        if (auto r = graineDither (lecture, options, reglages, bits, graine); r.failed())
            return r;
        gain = gainSousPlafond (reglages, options.dither, bits);
    }

    preparer (*instance, taux, options.tailleBloc);
    const juce::int64 latence = instance->getLatencySamples();
    if (options.surDepart)
        options.surDepart ((int) latence, reglages);

    // The plug-in's first `latence` output samples precede the first input sample: they are
    // dropped, and as many samples of silence are fed after the end to bring out the tail. The
    // end is where the reading ends, whatever the header claimed: the output holds as many
    // samples as were read.
    const auto ecrire = [&] (Encodeur& encodeur) {
        EcritureEchantillons ecriture (encodeur, options.dither, taux, graine, canaux, options.tailleBloc);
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

            const int debut = (int) std::max<juce::int64> (0, latence - position);
            const int compte = n - debut;
            if (compte > 0)
            {
                if (gain != 1.0f)
                    bloc.applyGain (debut, compte, gain);
                const float* sorties[2] = { bloc.getReadPointer (0, debut), bloc.getReadPointer (canaux > 1 ? 1 : 0, debut) };
                if (! ecriture.ecrire (sorties, compte))
                    return juce::Result::fail ("cannot write " + sortie.getFullPathName());
                // What the file holds: for an integer file, the quantised samples.
                if (options.surSortie)
                {
                    const float* const* ecrits = ecriture.getEcrits();
                    const float* vus[2] = { ecrits[0], ecrits[canaux > 1 ? 1 : 0] };
                    options.surSortie (vus, canaux, compte);
                }
            }

            if (progression)
                progression (total ? (double) (position + n) / (double) std::max<juce::int64> (1, *total) : lecture.getAvance());
        }
        instance->releaseResources();
        return juce::Result::ok();
    };
    // Once the audio is complete, its tags go on first, so that what reads the file as written
    // reads it as it will be named.
    const auto surEcrit = [&] (const juce::File& temporaire) {
        if (options.surAudioComplet)
            if (auto r = options.surAudioComplet (temporaire); r.failed())
                return r;
        return options.surEcrit ? options.surEcrit (temporaire) : juce::Result::ok();
    };
    return ecrireAudioFormat (options.transaction, sortie, taux, canaux, *format, options.metadonnees, ecrire, surEcrit);
}
}
