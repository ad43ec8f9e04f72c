/*
 * Fills the capture with audible input only. A block is scanned for its peak before any copy, so a
 * silent one takes no room. The write position belongs to the caller, which must advance it by the
 * count returned.
 */
#include "autoreglage/Capture.h"

#include "engine/EchantillonFini.h"

#include <cmath>

namespace mirelda::autoreglage
{
int capaciteCapture (double tauxEchantillonnage) noexcept
{
    return (int) std::ceil (secondesCapture * tauxEchantillonnage);
}

namespace
{
/** The block's largest absolute sample, non-finite samples counting as silence. */
float magnitude (const juce::AudioBuffer<float>& bloc, int n) noexcept
{
    // JUCE's cleared flag already means zeros, so the scan can be skipped.
    if (bloc.hasBeenCleared())
        return 0.0f;

    float m = 0.0f;
    for (int canal = 0; canal < bloc.getNumChannels(); ++canal)
    {
        const float* x = bloc.getReadPointer (canal);
        for (int i = 0; i < n; ++i)
            m = std::max (m, std::abs (echantillonFini (x[i])));
    }
    return m;
}
}

int ajouterBloc (juce::AudioBuffer<float>& capture, int position, const juce::AudioBuffer<float>& bloc) noexcept
{
    constexpr float seuilSilence = 0.001f;

    const int libre = capture.getNumSamples() - position;
    const int n = bloc.getNumSamples();
    const int nbCanauxBloc = bloc.getNumChannels();
    if (n < 1 || libre < 1 || nbCanauxBloc < 1 || magnitude (bloc, n) < seuilSilence)
        return 0;

    // With 100 samples free, a block of 512 gives its first 100 and the rest is dropped.
    const int nombre = std::min (libre, n);
    for (int canal = 0; canal < capture.getNumChannels(); ++canal)
    {
        // Clamping the index repeats a mono block's only channel; a mono capture takes channel 0
        // alone.
        const float* source = bloc.getReadPointer (std::min (canal, nbCanauxBloc - 1));
        float* destination = capture.getWritePointer (canal, position);
        for (int i = 0; i < nombre; ++i)
            destination[i] = echantillonFini (source[i]);
    }
    return nombre;
}
}
