#pragma once

#include "autoreglage/CompteurSonie.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelda::autoreglage
{
/** Integrated loudness (ITU-R BS.1770, both gates) of channels 0 and 1 of the buffer, or of
    channel 0 alone when it has one: CompteurSonie over the whole buffer, at its rate rules. */
SonieIntegree mesurer (const juce::AudioBuffer<float>& tampon, double taux);
}
