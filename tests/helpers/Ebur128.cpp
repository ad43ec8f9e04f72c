/*
 * Feeds a whole buffer to libebur128 at construction, so that later readings only query the state
 * this object owns and destroys.
 */
#include "helpers/Ebur128.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

Ebur128::Ebur128 (const juce::AudioBuffer<float>& tampon, double taux, int modes, int canaux)
    : nbCanaux ((unsigned) (canaux < 0 ? tampon.getNumChannels() : canaux))
{
    etat = ebur128_init (nbCanaux, (unsigned long) std::lround (taux), modes);
    if (etat == nullptr)
        throw std::runtime_error ("ebur128_init failed");

    const int n = tampon.getNumSamples();
    // libebur128 takes interleaved frames: with two channels, frame 3 of channel 1 lands at index
    // 3 * 2 + 1 = 7.
    std::vector<float> entrelace ((size_t) n * nbCanaux);
    for (int i = 0; i < n; ++i)
        for (unsigned c = 0; c < nbCanaux; ++c)
            entrelace[(size_t) i * nbCanaux + c] = tampon.getSample ((int) c, i);
    ebur128_add_frames_float (etat, entrelace.data(), (size_t) n);
}

Ebur128::~Ebur128() { ebur128_destroy (&etat); }

double Ebur128::sonie() const
{
    double sonie = 0.0;
    ebur128_loudness_global (etat, &sonie);
    return sonie;
}

double Ebur128::creteVraie() const
{
    // Starting from zero makes silence, or a meter without channels, read as 0.
    double plusGrande = 0.0;
    for (unsigned c = 0; c < nbCanaux; ++c)
    {
        double crete = 0.0;
        ebur128_true_peak (etat, c, &crete);
        plusGrande = std::max (plusGrande, crete);
    }
    return plusGrande;
}
