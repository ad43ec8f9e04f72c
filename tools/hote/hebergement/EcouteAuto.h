#pragma once

#include "hote/fichiers/Lecture.h"

#include "engine/BlocHote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace mirelda::autoreglage
{
class Auto;
}

namespace hote
{
/** What one click on Auto gives while a file plays through the plug-in. */
struct ReponseAuto
{
    bool applique = false;                                // the controller applied a result (else `message` is its failure)
    juce::String message;                                 // the editor's message line: the summary or "Auto : … ."
    double secondesEntendues = 0.0;                       // non-silent audio captured when the listening ended
    std::vector<std::pair<juce::String, float>> reglages; // raw values the parameters end with
};

/** Plays a track into the plug-in's own Auto controller from its first sample, as a host playing
    it would: host-sized blocks into the audio thread's capture, the controller's 100 ms timer on
    the track's clock, silence after the end; only as much of the track is read as Auto hears. The controller then hears, refuses and
    decides exactly as in the plug-in, with its texts and the values it would write. */
ReponseAuto ecouterCommeLePlugin (const Source& piste, double taux, int nbCanaux);
ReponseAuto ecouterCommeLePlugin (const juce::AudioBuffer<float>& signal, double taux);

/** Once the controller has stopped listening: waits, on the wall clock, for its analysis
    worker, then lets the result apply (or the failure show) as its timer would. */
void attendreAnalyse (mirelda::autoreglage::Auto& controleur);
}
