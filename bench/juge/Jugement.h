#pragma once

#include "hote/rapport/CreteIdeale.h"

#include <juce_core/juce_core.h>

#include <string>

/** The true peak leaves out this much of each end of a file, in seconds: the host's edges. */
constexpr double bordJugeSecondes = hote::bordCreteIdealeSecondes;

/** The file is reconstructed in segments, of which the middle alone is read: this many samples. */
constexpr int milieuSegmentJuge = 32768;

/** What the judge reads in one file, independently of the plug-in's own meters. */
struct Jugement
{
    double creteDb = 0.0; // true peak of the ideal reconstruction, dBTP, the edges left out; -inf for silence
    double sonie = 0.0;   // integrated loudness by libebur128, LUFS; -inf when nothing passes its gate
};

/** Judges a mono or stereo WAV, FLAC or AIFF file; fails with one clear message when the file
    cannot be read, is too short to leave anything between its edges, or holds a non-finite sample. */
juce::Result juger (const juce::File& fichier, Jugement& jugement);

/** `nom<TAB>dBTP<TAB>LUFS`, in any locale, to 0.001 dB. */
std::string ligneJugement (const std::string& nom, const Jugement& jugement);
