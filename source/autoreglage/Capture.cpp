#include "autoreglage/Capture.h"

#include <cmath>

namespace mirelda::autoreglage
{
int capaciteCapture (double tauxEchantillonnage) noexcept
{
    return (int) std::ceil (secondesCapture * tauxEchantillonnage);
}

int ajouterBloc (juce::AudioBuffer<float>& capture, int position, const juce::AudioBuffer<float>& bloc) noexcept
{
    constexpr float seuilSilence = 0.001f;

    const int libre = capture.getNumSamples() - position;
    const int n = bloc.getNumSamples();
    const int nbCanauxBloc = bloc.getNumChannels();
    if (n < 1 || libre < 1 || nbCanauxBloc < 1 || bloc.getMagnitude (0, n) < seuilSilence)
        return 0;

    const int nombre = std::min (libre, n);
    for (int canal = 0; canal < capture.getNumChannels(); ++canal)
        capture.copyFrom (canal, position, bloc, std::min (canal, nbCanauxBloc - 1), 0, nombre);
    return nombre;
}
}
