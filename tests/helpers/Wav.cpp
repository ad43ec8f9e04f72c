/*
 * Replaces a file with a WAV of the whole buffer, returning false on failure.
 */
#include "helpers/Wav.h"

bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& signal, double taux, int bits)
{
    fichier.deleteFile();
    auto flux = fichier.createOutputStream();
    if (flux == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> w (
        juce::WavAudioFormat().createWriterFor (flux.get(), taux, (unsigned) signal.getNumChannels(), bits, {}, 0));
    if (w == nullptr)
        return false;
    // The writer deletes the stream from here on; keeping it would free it twice.
    flux.release();
    return w->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
}
