#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace mirelda::autoreglage
{
/** What the analysis decided: the values to write (in order), the summary shown once they are
    applied, or the reason for a refusal (then nothing is applied). */
struct Resultat
{
    std::vector<std::pair<juce::String, float>> reglages;
    juce::String explication;
    juce::String erreur;
};
}
