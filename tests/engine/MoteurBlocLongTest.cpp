// A call longer than the engine was prepared for.
#include "helpers/Traitement.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

TEST (MoteurLongBlock, aBlockLongerThanPreparedIsProcessedInPiecesOfThePreparedSize)
{
    // A caller that does not split (the engine's buffers hold 64 samples here) gets what one
    // that splits at 64 gets, and no write past the buffers.
    const int maxBloc = 64;
    Reglages r;
    r.entree = 18.0f;
    Signal attendu = signaux::programmeDense (tauxEssai, 0.05, 2);
    Signal sortie = attendu;

    Moteur reference;
    reference.preparer (tauxEssai, maxBloc, 2);
    traiterSignal (reference, attendu, r, maxBloc);

    Moteur moteur;
    moteur.preparer (tauxEssai, maxBloc, 2);
    float* canaux[2] = { sortie[0].data(), sortie[1].data() };
    moteur.traiter (canaux, 2, (int) sortie[0].size(), r);
    EXPECT_EQ (sortie, attendu);
}
