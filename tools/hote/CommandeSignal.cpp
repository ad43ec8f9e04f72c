/*
 * Writes a generated stereo program to the one path given. Length, rate and output are checked
 * first, each refusal returning before the generator exists; then ecrireAudio hands its callback a
 * writer, and blocks are pulled from the generator until it has none left.
 */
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
    // Negating the whole range test refuses a NaN as well, since every comparison with one is
    // false.
    if (! secondes || ! (*secondes > 0.0f && *secondes <= secondesMaximum))
        return refuser ("--seconds needs a number of seconds above 0 and at most " + juce::String ((int) secondesMaximum)
                        + ", got \"" + a.valeur ("seconds") + "\"");
    const auto taux = lireNombre (a.valeur ("rate"));
    if (! taux || ! tauxAccepte (*taux))
        return refuser ("--rate needs a sample rate from " + tauxAcceptes() + ", got \"" + a.valeur ("rate") + "\"");
    // The command table asks for exactly one positional word, so index 0 exists here.
    const auto sortie = juce::File::getCurrentWorkingDirectory().getChildFile (a.positionnels[0]);
    if (auto r = verifierSortieAudio (sortie, std::nullopt); r.failed())
        return refuser (r.getErrorMessage());

    GenerateurSignal generateur (*taux, *secondes);
    const auto r = ecrireAudio (sortie, *taux, 2, std::nullopt, [&] (juce::AudioFormatWriter& ecrivain) {
        juce::AudioBuffer<float> bloc (2, 65536);
        // The last block may be short, hence n frames written, not the buffer's size.
        for (int n; (n = generateur.generer (bloc.getWritePointer (0), bloc.getWritePointer (1), bloc.getNumSamples())) > 0;)
            if (! ecrivain.writeFromAudioSampleBuffer (bloc, 0, n))
                return juce::Result::fail ("cannot write " + sortie.getFullPathName());
        return juce::Result::ok();
    });
    return r.wasOk() ? 0 : echouer (r.getErrorMessage());
}
}
