#pragma once

#include "autoreglage/Resultat.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace hote
{
/** What the host learns of a file before processing it, and what Auto would make of it. */
struct AnalyseFichier
{
    double taux = 0.0;
    bool sonieValide = false;
    double sonie = 0.0;              // integrated loudness of the whole file, LUFS
    double creteVraie = 0.0;         // true peak of the whole file as the engine's oversampler sees it, dBTP
    double secondesEcoutees = 0.0;   // how much non-silent audio Auto would hear
    mirelda::autoreglage::Resultat decision;
};

/** Measures a file and runs the auto-adjust on its first six seconds of non-silent audio,
    gathered as the plug-in gathers them while a track plays (host-sized blocks, silent blocks
    skipped). */
juce::Result analyserFichier (const juce::File& fichier, AnalyseFichier& analyse);
}
