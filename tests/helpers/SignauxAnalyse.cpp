/*
 * Measures integrated loudness through a temporary libebur128 meter fed at most two channels.
 */
#include "helpers/SignauxAnalyse.h"
#include "helpers/Ebur128.h"

#include <algorithm>

namespace signaux
{
double sonieReference (const juce::AudioBuffer<float>& tampon, double taux)
{
    return Ebur128 (tampon, taux, EBUR128_MODE_I, std::min (2, tampon.getNumChannels())).sonie();
}
}
