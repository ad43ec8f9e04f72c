#include "hote/Commandes.h"
#include "hote/EcritureAudio.h"
#include "hote/Signal.h"
#include "parametres/Nombre.h"

namespace hote
{
namespace
{
// An hour: longer programs are no test of anything.
constexpr float secondesMaximum = 3600.0f;
}

int commandeSignal (const ArgumentsLus& a)
{
    const auto secondes = lireNombre (a.valeur ("seconds"));
    if (! secondes || ! (*secondes > 0.0f && *secondes <= secondesMaximum))
        return refuser ("--seconds needs a number of seconds above 0 and at most " + juce::String ((int) secondesMaximum)
                        + ", got \"" + a.valeur ("seconds") + "\"");
    const auto taux = lireNombre (a.valeur ("rate"));
    if (! taux || ! tauxAccepte (*taux))
        return refuser ("--rate needs a sample rate from " + juce::String ((int) tauxMinimum) + " to " + juce::String ((int) tauxMaximum)
                        + " Hz, got \"" + a.valeur ("rate") + "\"");
    const auto sortie = juce::File::getCurrentWorkingDirectory().getChildFile (a.positionnels[0]);
    if (auto r = verifierSortieAudio (sortie, std::nullopt); r.failed())
        return refuser (r.getErrorMessage());

    GenerateurSignal generateur (*taux, *secondes);
    juce::TemporaryFile temporaire (sortie);
    {
        juce::String erreur;
        auto ecrivain = creerEcrivain (sortie, temporaire.getFile(), *taux, 2, std::nullopt, erreur);
        if (ecrivain == nullptr)
            return echouer (erreur);
        juce::AudioBuffer<float> bloc (2, 65536);
        for (int n; (n = generateur.generer (bloc.getWritePointer (0), bloc.getWritePointer (1), bloc.getNumSamples())) > 0;)
            if (! ecrivain->writeFromAudioSampleBuffer (bloc, 0, n))
                return echouer ("cannot write " + sortie.getFullPathName());
    }
    return temporaire.overwriteTargetFileWithTemporary() ? 0 : echouer ("cannot move the result to " + sortie.getFullPathName());
}
}
