#pragma once

#include "hote/fichiers/Lecture.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace hote
{
struct OptionsEditeur
{
    bool sombre = true;
    int echelle = 1; // pixels per point, 1 to 4
};

/** Pictures the plug-in's editor as it looks on a playing track. A hosted module's editor cannot
    be painted without a window, so a live instance runs in this process: the track plays through
    it (looped if short) in host-sized blocks, with one click on Auto at the start, the editor's
    and Auto's timers ticking on the track's clock; once Auto's result is in and the track has
    played a second more with it, the editor is painted by the software renderer into a PNG.
    `enBoucle` gives the track again from its start after each end. */
juce::Result peindreEditeur (const Source& enBoucle, double taux, int canaux, const OptionsEditeur& options,
                             const juce::File& sortie);
juce::Result peindreEditeur (const juce::AudioBuffer<float>& signal, double taux, const OptionsEditeur& options,
                             const juce::File& sortie);
}
