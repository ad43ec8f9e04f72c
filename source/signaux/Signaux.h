#pragma once

#include <vector>

/** Channels of samples, all of the same length. */
using Signal = std::vector<std::vector<float>>;

/** Test signals that are hard on a true-peak processor, deterministic from run to run.
    Every generator takes the rate in Hz, the duration in seconds and the channel count. */
namespace signaux
{
/** A full-scale sine at a quarter of the rate, starting at 45°: every sample is ±0.707 and
    every peak (1.0) lies halfway between two samples. */
Signal sinusEntreEchantillons (double taux, double duree, int nbCanaux);

/** A full-scale 1 kHz square wave with instant edges. */
Signal carre (double taux, double duree, int nbCanaux);

/** Isolated full-scale samples of alternating sign, 40 ms apart, in silence. */
Signal impulsions (double taux, double duree, int nbCanaux);

/** Uniform white noise filling ±1. */
Signal bruitBlanc (double taux, double duree, int nbCanaux);

/** Pink noise with its sample peak at full scale. */
Signal bruitRose (double taux, double duree, int nbCanaux);

/** A dense program: kick drum, snare, hats and a bass line, sample peak at full scale. */
Signal programmeDense (double taux, double duree, int nbCanaux);

/** A sine of the given frequency and amplitude. */
Signal sinus (double taux, double duree, int nbCanaux, double frequence, double amplitude);

/** One second of stereo program for the benchmarks: drums, noise and a bass, at a sample peak of
    `crete`. */
Signal programmeCourt (double taux, float crete);

/** Appends n samples of silence to every channel. */
void ajouterSilence (Signal& s, int n);

/** Multiplies the signal so that its largest sample magnitude is `crete`. */
void normaliser (Signal& s, double crete);

using Generateur = Signal (*) (double taux, double duree, int nbCanaux);
}
