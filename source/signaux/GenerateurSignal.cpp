/*
 * Synthesises a stereo drum, bass and noise program from the time of each sample, and adds a
 * quarter-rate sine in the second half. The position and the random generator carry over between
 * calls, so the program comes out the same however it is cut into blocks. The whole-buffer
 * function makes one call for the full length.
 */
#include "signaux/GenerateurSignal.h"

#include <cmath>

namespace signaux
{
GenerateurSignal::GenerateurSignal (double taux_, double secondes_)
    : taux (taux_), secondes (secondes_), longueur (std::max<juce::int64> (1, std::llround (taux_ * secondes_))), aleatoire (1234)
{
}

int GenerateurSignal::generer (float* gauche, float* droite, int n)
{
    const double pi = juce::MathConstants<double>::pi;
    const double battement = 0.5; // 120 beats per minute
    // Cuts the last block to what is left: with 100 samples remaining and n at 512, 100 are
    // written and the rest of the buffers is untouched.
    const int m = (int) std::min<juce::int64> (n, longueur - position);

    for (int j = 0; j < m; ++j, ++position)
    {
        const double t = (double) position / taux;
        const double dansTemps = std::fmod (t, battement);
        // True in the second half of each second, so the snare falls on every other beat, first at
        // 0.5 s.
        const bool caisseClaire = std::fmod (t, 2.0 * battement) >= battement;

        const double grosseCaisse = std::exp (-dansTemps * 30.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-dansTemps * 40.0)) * dansTemps);
        const double claque = caisseClaire ? std::exp (-dansTemps * 25.0) * (aleatoire.nextDouble() * 2.0 - 1.0) : 0.0;
        const double basse = 0.35 * std::sin (2.0 * pi * 55.0 * t);
        // Added to the left and subtracted from the right below, so it cancels in a mono sum.
        const double souffle = 0.05 * (aleatoire.nextDouble() * 2.0 - 1.0);
        // Peaks of this sine lie between samples: its samples stay at 0.707 of its true peak.
        const double entreEchantillons = (t > secondes * 0.5 ? 0.1 : 0.0) * std::sin (0.5 * pi * (double) position + 0.25 * pi);

        // A mix around -18 LUFS with drum hits a few dB under full scale: pushing it makes the engine work.
        const double g = 0.3 * (0.9 * grosseCaisse + 0.7 * claque + 0.6 * basse + souffle) + entreEchantillons;
        const double d = 0.3 * (0.9 * grosseCaisse + 0.5 * claque + 0.6 * basse - souffle) + entreEchantillons;
        gauche[j] = (float) juce::jlimit (-1.0, 1.0, g);
        droite[j] = (float) juce::jlimit (-1.0, 1.0, d);
    }
    return m;
}

juce::AudioBuffer<float> genererSignal (double taux, double secondes)
{
    GenerateurSignal generateur (taux, secondes);
    juce::AudioBuffer<float> signal (2, (int) generateur.getLongueur());
    generateur.generer (signal.getWritePointer (0), signal.getWritePointer (1), signal.getNumSamples());
    return signal;
}
}
