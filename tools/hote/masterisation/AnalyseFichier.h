#pragma once

#include "hote/fichiers/Lecture.h"
#include "hote/hebergement/EcouteAuto.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace hote
{
/** What the host learns of a file before processing it, and what Auto would make of it. */
struct AnalyseFichier
{
    double taux = 0.0;
    bool sonieValide = false;
    double sonie = 0.0;                   // integrated loudness of the whole file, LUFS
    double creteVraie = 0.0;              // true peak of the whole file as the engine's oversampler sees it, dBTP
    ReponseAuto autoReglage;              // one click on Auto while the file plays
    juce::int64 longueur = 0;             // samples the file holds
    std::optional<Troncature> troncature; // where it ends short of its header's account
};

/** The loudness meter's gating block, s: a file shorter than that has no loudness. */
inline constexpr double dureeBlocSonie = 0.4;

/** Why a file that holds `lus` samples has no loudness: it is too short for one of the
    meter's 400 ms blocks (its length and that one said), or it is silent. */
juce::String pourquoiSansSonie (const juce::File& fichier, juce::int64 lus, double taux);

/** Measures a file and plays it into the plug-in's Auto controller (see ecouterCommeLePlugin),
    reading it a block at a time; `surEntree` sees the whole file once, for further measures. */
juce::Result analyserFichier (const juce::File& fichier, AnalyseFichier& analyse, const SurBloc& surEntree = {});
}
