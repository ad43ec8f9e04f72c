#pragma once

#include "hote/masterisation/Profils.h"
#include "hote/rapport/Niveaux.h"
#include "hote/rapport/Verdict.h"

#include <juce_core/juce_core.h>

namespace hote
{
/** What a render of a file to a profile would do, found without writing anything: the gain it
    would choose and the figures the engine's simulation gives at that gain, with the verdict
    they would get. The figures are those of the samples handed to the writer: a lossy codec
    adds peaks of its own, which only the file written shows. */
struct Prevision
{
    double gain = 0.0;                          // dB, the total gain the render would apply
    double sonie = ResultatsReleves::rien;      // LUFS at the output
    double creteVraie = ResultatsReleves::rien; // dBTP at the output: the gained input's, held at the ceiling
    ResultatsNiveaux niveaux;                   // an RMS profile's levels at the output (the gain applied to the input's)
    double taux = 0.0;                          // Hz, the profile's deliverable's, or the input's own
    juce::String ligne;                         // what the render would do, in the words of its own line
    Verdict verdict;                            // its checks but the format, which the output's name decides
};

/** Reads `entree` as a render to `profil` would (converted to its deliverable's rate), and fills
    `prevision`. An RMS profile's gain is linear: its predicted RMS holds as long as the limiter
    takes down no more than the peaks over its ceiling. */
juce::Result prevoir (const juce::File& entree, const Profil& profil, Prevision& prevision);
}
