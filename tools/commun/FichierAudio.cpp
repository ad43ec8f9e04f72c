/*
 * Reads and writes sound files through libsndfile on behalf of JUCE code. Reading goes through a
 * juce::AudioFormatReader that pulls interleaved frames block by block and spreads them over
 * JUCE's separate channels. The opening function checks the file, then hands the open handle to
 * that reader, which closes it when destroyed. The file's encoding settles at construction whether
 * the reader's one block buffer carries integers or the bits of floats.
 */
#include "commun/FichierAudio.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace outils
{
namespace
{
// SF_FORMAT_SUBMASK keeps the sample encoding and drops the container, so a 16-bit WAV and a
// 16-bit FLAC get the same answer.
bool enVirguleFlottante (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
            return false;
        default: // float and double, and what a lossy decoder gives
            return true;
    }
}

// The default's 32 covers 32-bit integers, floats and lossy formats alike. This only describes the
// file: the samples handed over are 32 bits wide even when it says 8 or 64.
unsigned int bitsDe (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_PCM_16:
            return 16;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_DOUBLE:
            return 64;
        default:
            return 32;
    }
}

class LecteurSndfile final : public juce::AudioFormatReader
{
public:
    // Takes ownership of `f`. The null stream tells the base class that it has none of its own to
    // delete.
    LecteurSndfile (SNDFILE* f, const SF_INFO& info) : juce::AudioFormatReader (nullptr, "libsndfile"), fichier (f)
    {
        sampleRate = info.samplerate;
        numChannels = (unsigned int) info.channels;
        lengthInSamples = info.frames;
        usesFloatingPointData = enVirguleFlottante (info.format);
        bitsPerSample = bitsDe (info.format);
        entrelaces.resize ((size_t) info.channels * parBloc);
    }

    ~LecteurSndfile() override { sf_close (fichier); }

    bool readSamples (int* const* destinations, int nbDestinations, int decalage, juce::int64 debut, int n) override
    {
        bool complet = true;
        // Reading straight on needs no seek. When a seek fails, the loop below is skipped and the
        // whole request is filled with silence.
        if (debut != position)
        {
            position = sf_seek (fichier, debut, SEEK_SET);
            complet = position == debut;
        }
        const int canaux = (int) numChannels;
        int faits = 0;
        while (complet && faits < n)
        {
            const int demande = std::min (parBloc, n - faits);
            // `lus` counts frames, not single samples, hence the products with `canaux` below.
            // Floats share the int buffer and are copied on as bits, which is how JUCE takes them
            // when usesFloatingPointData is set.
            const auto lus = (int) (usesFloatingPointData ? sf_readf_float (fichier, reinterpret_cast<float*> (entrelaces.data()), demande)
                                                          : sf_readf_int (fichier, entrelaces.data(), demande));
            position += lus;
            // sf_readf_int gives an integer file's samples in the top bits of an int, as JUCE's
            // readers do; a channel the file lacks reads as silence, as theirs does.
            for (int c = 0; c < nbDestinations; ++c)
                if (destinations[c] != nullptr)
                    for (int i = 0; i < lus; ++i)
                        destinations[c][decalage + faits + i] = c < canaux ? entrelaces[(size_t) (i * canaux + c)] : 0;
            faits += lus;
            complet = lus == demande;
        }
        // What the file does not hold reads as silence (0 as an int, and as a float's bits).
        for (int c = 0; c < nbDestinations; ++c)
            if (destinations[c] != nullptr)
                std::fill (destinations[c] + decalage + faits, destinations[c] + decalage + n, 0);
        // After a failed seek or a short read the place in the file is no longer relied on: -1
        // makes the next read seek again.
        if (! complet)
            position = -1;
        return complet;
    }

private:
    static constexpr int parBloc = 4096;
    SNDFILE* fichier;
    juce::int64 position = 0;
    std::vector<int> entrelaces; // the floats' bits, when the file's samples are floats
};
}

juce::Result ouvrirFichierAudio (const juce::File& fichier, std::unique_ptr<juce::AudioFormatReader>& lecteur)
{
    // Emptied before any check, so that a failure never leaves the caller with the reader of an
    // earlier file.
    lecteur.reset();
    if (! fichier.existsAsFile())
        return juce::Result::fail ("no such file: " + fichier.getFullPathName());

    SF_INFO info {};
    auto* f = sf_open (fichier.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (f == nullptr)
        return juce::Result::fail ("not a readable audio file: " + fichier.getFullPathName() + " (" + sf_strerror (nullptr) + ")");
    if (info.channels < 1 || info.channels > 2)
    {
        // No reader owns the handle yet on this path, so it is closed by hand.
        sf_close (f);
        return juce::Result::fail ("only mono and stereo files can be processed; this one has " + juce::String (info.channels) + " channels");
    }
    lecteur = std::make_unique<LecteurSndfile> (f, info);
    return juce::Result::ok();
}

// Any `bits` other than 24 gives a 16-bit file.
bool ecrireFlac (const juce::File& fichier, const juce::AudioBuffer<float>& signal, double taux, int bits)
{
    const int canaux = signal.getNumChannels(), n = signal.getNumSamples();
    SF_INFO info {};
    info.samplerate = (int) taux;
    info.channels = canaux;
    info.format = SF_FORMAT_FLAC | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
    fichier.deleteFile();
    auto* f = sf_open (fichier.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    // Rounded and clipped to the integers, as any writer of fixed point does.
    sf_command (f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // libsndfile wants the channels interleaved: in stereo, frame 3 takes places 6 and 7.
    std::vector<float> entrelaces ((size_t) canaux * (size_t) n);
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < n; ++i)
            entrelaces[(size_t) (i * canaux + c)] = signal.getSample (c, i);
    const bool ecrit = sf_writef_float (f, entrelaces.data(), n) == n;
    // sf_close stands first so that it runs even after a short write; the other way round, &&
    // would skip it and leave the file open.
    return sf_close (f) == 0 && ecrit;
}
}
