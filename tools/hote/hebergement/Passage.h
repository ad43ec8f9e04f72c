#pragma once

#include "hote/fichiers/Dither.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Lecture.h"
#include "hote/hebergement/Reglage.h"

#include "engine/BlocHote.h"
#include "engine/Reglages.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace hote
{
class Transaction;

struct OptionsPassage
{
    int tailleBloc = tailleBlocHote;
    std::optional<int> bits;   // none: the input's depth for an integer input, else 24 bits (lossless outputs)
    juce::String codec, debit; // --codec and --bitrate; empty: the container's and the codec's defaults
    /** Reads the output once complete and tagged, before it takes its name (see ecrireAudio). */
    SurEcrit surEcrit;
    ModeDither dither = ModeDither::tpdf; // how an integer output is reduced from the plug-in's floats (lireDither reads --dither's word)
    std::vector<Reglage> reglages;        // set on the module in their order
    float facteurHote = 1.0f;             // a gain on the samples before the plug-in (a target under the file's level)

    /** What the host reads (before its gain) and what it writes, block after block. */
    SurBloc surEntree, surSortie;
    /** Once the module is set up: its latency and the settings it runs with. */
    std::function<void (int latence, const Reglages& reglages)> surDepart;

    /** Where the output joins the caller's other files, to take its name with them; none: it
        takes it as soon as it is complete. */
    Transaction* transaction = nullptr;

    /** The container's key/values for the writer (see ecrireAudio), and what is done to the
        output once its audio is complete, before it has its name (its tags). */
    MetadonneesConteneur metadonnees;
    std::function<juce::Result (const juce::File& temporaire)> surAudioComplet;
};

/** Runs an audio file through the module as a host would: the file's rate and channel count (mono
    or stereo), host-sized blocks, raw parameter values set by ID, the reported latency compensated
    so the output lines up with the input and has its length. The output is written to a temporary
    file that replaces `sortie` only once complete (see options.transaction); its caller checked
    that `sortie` takes that format, codec, depth and bit rate (verifierSortieAudio), which the writer refuses
    otherwise, once the module has run. `progression` receives 0..1. */
juce::Result passerDansLeModule (const juce::File& module, const juce::File& entree, const juce::File& sortie, const OptionsPassage& options,
                                 const std::function<void (double)>& progression = {});

/** The same from a file already open, read from its first sample: one reading serves every pass
    over a file, which must all read the same samples (see Lecture). The output has the length
    read; a file that ends before its header says is rendered as far as it goes (see
    Lecture::getTroncature), and one that fails to read writes nothing. */
juce::Result passerDansLeModule (const juce::File& module, Lecture& lecture, const juce::File& sortie, const OptionsPassage& options,
                                 const std::function<void (double)>& progression = {});
}
