#include "hote/Lecture.h"
#include "hote/FichierAudio.h"
#include "hote/Signal.h"

#include "engine/EchantillonFini.h"

namespace hote
{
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
