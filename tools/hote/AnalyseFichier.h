#pragma once

#include "hote/EcouteAuto.h"
#include "hote/Lecture.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace hote
{
/** What the host learns of a file before processing it, and what Auto would make of it. */
struct AnalyseFichier
{
    double taux = 0.0;
    bool sonieValide = false;
    double sonie = 0.0;     // integrated loudness of the whole file, LUFS
    double creteVraie = 0.0; // true peak of the whole file as the engine's oversampler sees it, dBTP
    ReponseAuto autoReglage; // one click on Auto while the file plays
};

/** Measures a file and plays it into the plug-in's Auto controller (see ecouterCommeLePlugin),
    reading it a block at a time; `surEntree` sees the whole file once, for further measures. */
juce::Result analyserFichier (const juce::File& fichier, AnalyseFichier& analyse, const SurBloc& surEntree = {});
}
