#include "hote/commandes/Commandes.h"
#include "hote/fichiers/EcritureAudio.h"
#include "signaux/GenerateurSignal.h"

namespace hote
{
int commandeSignal (const ArgumentsLus& a)
{
    const auto secondes = (float) a.nombre ("seconds");
    const auto taux = (float) a.nombre ("rate");
    const auto sortie = juce::File::getCurrentWorkingDirectory().getChildFile (a.positionnels[0]);
    if (auto r = verifierSortieAudio (sortie, {}); r.failed())
        return refuser (r.getErrorMessage());

    signaux::GenerateurSignal generateur (taux, secondes);
    const auto r = ecrireAudio (sortie, taux, 2, {}, [&] (Encodeur& encodeur) {
        // A FLAC or 24-bit WAV file is of integers: dithered as a render's, from a seed that is the program's
        // own, so that the same length and rate give the same bytes.
        constexpr int tailleBloc = 65536;
        EcritureEchantillons ecriture (encodeur, ModeDither::tpdf, taux, 0x5349474e414cull, 2, tailleBloc);
        juce::AudioBuffer<float> bloc (2, tailleBloc);
        for (int n; (n = generateur.generer (bloc.getWritePointer (0), bloc.getWritePointer (1), bloc.getNumSamples())) > 0;)
            if (! ecriture.ecrire (bloc.getArrayOfReadPointers(), n))
                return juce::Result::fail ("cannot write " + sortie.getFullPathName());
        return juce::Result::ok();
    });
    return r.wasOk() ? 0 : echouer (r.getErrorMessage());
}
}
