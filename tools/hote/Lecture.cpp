/*
 * Reads an opened file block by block from a single position, which lire advances and rembobiner
 * resets; ouvrir must succeed first.
 */
#include "hote/Lecture.h"
#include "hote/FichierAudio.h"
#include "hote/Signal.h"

#include "engine/EchantillonFini.h"

namespace hote
{
Source Lecture::commeSource (bool enBoucle)
{
    // The source holds this Lecture by pointer and moves its position, so the Lecture must outlive
    // it. With 100 samples left, a call for 512 gives 100; only the next one finds 0 and starts
    // again.
    return [this, enBoucle] (float* const* canaux, int n) {
        int m = lire (canaux, n);
        if (m == 0 && enBoucle && longueur > 0)
        {
            rembobiner();
            m = lire (canaux, n);
        }
        return m;
    };
}

juce::Result Lecture::ouvrir (const juce::File& fichier)
{
    if (auto r = ouvrirFichierAudio (fichier, formats, lecteur); r.failed())
        return r;
    taux = lecteur->sampleRate;
    if (! tauxAccepte (taux))
        return juce::Result::fail ("sample rate " + juce::String (taux) + " Hz of " + fichier.getFileName()
                                   + " is outside " + tauxAcceptes());
    nbCanaux = (int) lecteur->numChannels;
    longueur = lecteur->lengthInSamples;
    position = 0;
    return juce::Result::ok();
}

int Lecture::lire (float* const* canaux, int n, float facteur)
{
    // The minimum is taken in 64 bits, as what is left may not fit an int.
    const int m = (int) std::min<juce::int64> (n, longueur - position);
    if (m <= 0)
        return 0;
    lecteur->read (canaux, nbCanaux, position, m);
    position += m;
    // In place: the reader has written straight into the caller's channels.
    for (int c = 0; c < nbCanaux; ++c)
        for (int i = 0; i < m; ++i)
            canaux[c][i] = echantillonFini (canaux[c][i]) * facteur;
    return m;
}
}
