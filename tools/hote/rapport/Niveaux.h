#pragma once

#include "hote/rapport/Releves.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace hote
{
/** The plain levels an audiobook's delivery is judged by, unweighted, in dB of full scale: a
    full-scale sine reads -3.01 dB RMS, as the sample values' own mean square gives it. Each
    figure is -infinity where the signal is digital silence. */
struct ResultatsNiveaux
{
    double rms = ResultatsReleves::rien;              // over the whole file, every channel's samples together
    double creteEchantillon = ResultatsReleves::rien; // largest |sample|, dBFS
    double fondBruit = ResultatsReleves::rien;        // the quietest window's RMS (see MesureNiveaux)
    double tonTete = 0.0, tonQueue = 0.0;             // s of room tone before the first and after the last passage above it
    double duree = 0.0;                               // s
};

/** Measures ResultatsNiveaux as the signal streams by, in blocks of 50 ms whose mean square it
    keeps (a float each: 20 a second, under 600 kB for two hours). The noise floor is the RMS of
    the quietest 0.5 s, ten blocks in a row, at any block's start; the room tone at the head is
    the length of the blocks from the start that stay within `margeTon` of that floor, and at
    the tail those back from the end: what is louder than the room by more than that is taken
    for the voice. A file where nothing stands out of the floor has no room tone. A last partial
    block counts as a block. */
class MesureNiveaux
{
public:
    static constexpr double secondesBloc = 0.05;
    static constexpr int blocsFenetre = 10;  // the noise floor's window, 0.5 s
    static constexpr double margeTon = 10.0; // dB over the floor still heard as the room

    MesureNiveaux (double taux, int nbCanaux);

    /** Feeds the next n samples of each channel. Non-finite samples count as silence. */
    void ajouter (const float* const* canaux, int n);

    ResultatsNiveaux resultats() const;

private:
    double taux;
    int nbCanaux;
    int echantillonsBloc;
    std::vector<float> blocs; // each full block's mean square
    double sommeBloc = 0.0;   // the block being filled
    int dansBloc = 0;
    double somme = 0.0; // every sample's square
    juce::int64 longueur = 0;
    float crete = 0.0f;
};
}
