/*
 * Has the editor painted into a PNG, fed with a file's audio or with eight seconds of generated
 * signal. The scale and the output's extension are checked before any audio is read and refused
 * with codeRefus; later failures, in reading or painting, return codeEchec.
 */
#include "hote/Commandes.h"
#include "hote/Editeur.h"
#include "hote/FichierAudio.h"
#include "hote/Signal.h"

namespace hote
{
int commandeEditeur (const ArgumentsLus& a)
{
    OptionsEditeur options;
    options.sombre = ! a.contient ("light");
    const auto echelle = lireEntier (a.valeur ("scale"));
    if (! echelle || *echelle < 1 || *echelle > 4)
        return refuser ("--scale needs a whole number from 1 to 4, got \"" + a.valeur ("scale") + "\"");
    options.echelle = *echelle;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // getChildFile returns an absolute path as it is, so names may be relative or absolute.
    const auto sortie = cwd.getChildFile (a.positionnels[0]);
    if (! sortie.hasFileExtension (".png"))
        return refuser ("editor writes a PNG: " + sortie.getFileName() + " does not end in .png");

    // Without a file, the test program, long enough for Auto's six seconds and a little more.
    double taux = 48000.0;
    juce::AudioBuffer<float> signal;
    if (a.positionnels.size() == 2)
    {
        if (auto r = lireFichierAudio (cwd.getChildFile (a.positionnels[1]), signal, taux); r.failed())
            return echouer (r.getErrorMessage());
    }
    else
        signal = genererSignal (taux, 8.0);

    const auto r = peindreEditeur (signal, taux, options, sortie);
    return r.wasOk() ? 0 : echouer (r.getErrorMessage());
}
}
