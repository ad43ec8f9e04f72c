#include "hote/Signal.h"

#include <cmath>

namespace hote
{
juce::AudioBuffer<float> genererSignal (double taux, double secondes)
{
    const int n = std::max (1, (int) std::lround (taux * secondes));
    juce::AudioBuffer<float> signal (2, n);
    juce::Random aleatoire (1234);
    const double pi = juce::MathConstants<double>::pi;
    const double battement = 0.5; // 120 beats per minute

    for (int i = 0; i < n; ++i)
    {
        const double t = i / taux;
        const double dansTemps = std::fmod (t, battement);
        const bool caisseClaire = std::fmod (t, 2.0 * battement) >= battement;

        const double grosseCaisse = std::exp (-dansTemps * 30.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-dansTemps * 40.0)) * dansTemps);
        const double claque = caisseClaire ? std::exp (-dansTemps * 25.0) * (aleatoire.nextDouble() * 2.0 - 1.0) : 0.0;
        const double basse = 0.35 * std::sin (2.0 * pi * 55.0 * t);
        const double souffle = 0.05 * (aleatoire.nextDouble() * 2.0 - 1.0);
        // Peaks of this sine lie between samples: its samples stay at 0.707 of its true peak.
        const double entreEchantillons = (t > secondes * 0.5 ? 0.1 : 0.0) * std::sin (0.5 * pi * i + 0.25 * pi);

        // A mix around -18 LUFS with drum hits a few dB under full scale: pushing it makes the engine work.
        const double gauche = 0.3 * (0.9 * grosseCaisse + 0.7 * claque + 0.6 * basse + souffle) + entreEchantillons;
        const double droite = 0.3 * (0.9 * grosseCaisse + 0.5 * claque + 0.6 * basse - souffle) + entreEchantillons;
        signal.setSample (0, i, (float) juce::jlimit (-1.0, 1.0, gauche));
        signal.setSample (1, i, (float) juce::jlimit (-1.0, 1.0, droite));
    }
    return signal;
}
}
