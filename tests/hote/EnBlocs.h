#pragma once

#include "hote/rapport/Releves.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

/** A whole signal, times `gain`, measured as a render streams it: in blocks of the sizes given in
    turn (repeated), the last one shorter. */
inline hote::Releves mesurerEnBlocs (const juce::AudioBuffer<float>& signal, double taux, const std::vector<int>& tailles,
                                     int nbColonnes, float gain = 1.0f)
{
    const int longueur = signal.getNumSamples();
    hote::Releves releves (taux, signal.getNumChannels(), longueur, nbColonnes);
    juce::AudioBuffer<float> bloc (signal.getNumChannels(), *std::max_element (tailles.begin(), tailles.end()));
    for (int debut = 0, k = 0; debut < longueur; ++k)
    {
        const int n = std::min (tailles[(size_t) k % tailles.size()], longueur - debut);
        for (int c = 0; c < signal.getNumChannels(); ++c)
            bloc.copyFrom (c, 0, signal.getReadPointer (c, debut), n, gain);
        releves.ajouter (bloc.getArrayOfReadPointers(), n);
        debut += n;
    }
    return releves;
}
