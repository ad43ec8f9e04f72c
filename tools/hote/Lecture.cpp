#include "hote/Lecture.h"
#include "hote/FichierAudio.h"
#include "hote/Signal.h"

#include "engine/EchantillonFini.h"

namespace hote
{
Source depuisTampon (const juce::AudioBuffer<float>& tampon, bool enBoucle)
{
    return [&tampon, enBoucle, position = 0] (float* const* canaux, int n) mutable {
        if (enBoucle && position == tampon.getNumSamples())
            position = 0;
        const int m = std::clamp (tampon.getNumSamples() - position, 0, n);
        for (int c = 0; c < tampon.getNumChannels() && m > 0; ++c)
            std::copy_n (tampon.getReadPointer (c, position), m, canaux[c]);
        position += m;
        return m;
    };
}

Source Lecture::commeSource (bool enBoucle)
{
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
                                   + " is outside 8000 to 384000 Hz");
    nbCanaux = (int) lecteur->numChannels;
    longueur = lecteur->lengthInSamples;
    position = 0;
    return juce::Result::ok();
}

int Lecture::lire (float* const* canaux, int n, float facteur)
{
    const int m = (int) std::min<juce::int64> (n, longueur - position);
    if (m <= 0)
        return 0;
    bloc.setSize (nbCanaux, m, false, false, true);
    lecteur->read (&bloc, 0, m, position, true, nbCanaux > 1);
    position += m;
    for (int c = 0; c < nbCanaux; ++c)
    {
        const float* x = bloc.getReadPointer (c);
        for (int i = 0; i < m; ++i)
            canaux[c][i] = echantillonFini (x[i]) * facteur;
    }
    return m;
}
}
