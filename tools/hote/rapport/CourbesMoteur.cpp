/*
 * Keeps, per picture column, the running maximum of each reduction as the engine's chunks arrive.
 */
#include "hote/rapport/CourbesMoteur.h"

namespace hote
{
CourbesMoteur::CourbesMoteur (juce::int64 longueur, int nbColonnes)
    : decoupe (longueur, nbColonnes), clips ((size_t) decoupe.nombre, 0.0f), limits ((size_t) decoupe.nombre, 0.0f)
{
}

void CourbesMoteur::ajouter (juce::int64 position, int n, float clipDb, float limitDb)
{
    const auto debut = juce::jmax<juce::int64> (position, 0);
    const auto fin = juce::jmin (position + n, decoupe.longueur);
    if (debut >= fin)
        return;
    // `fin` is excluded: with 1000 samples in 10 columns, a chunk of 200 from -50 covers samples 0
    // to 149, so columns 0 and 1.
    for (int c = decoupe.colonne (debut); c <= decoupe.colonne (fin - 1); ++c)
    {
        // Written so that a NaN reduction changes nothing.
        if (clipDb > clips[(size_t) c])
            clips[(size_t) c] = clipDb;
        if (limitDb > limits[(size_t) c])
            limits[(size_t) c] = limitDb;
    }
}
}
