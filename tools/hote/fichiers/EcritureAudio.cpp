/*
 * Turns float samples into an audio file that takes its name only once complete. The format is
 * resolved from the path and the request before any temporary exists, then an encoder is opened on
 * a temporary belonging to a transaction, and the caller's function feeds it. That function can
 * pass its blocks through the sample writer, which quantises them for integer formats and keeps a
 * float view of what went out.
 */
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/Octets.h"

#include <algorithm>
#include <cmath>

namespace hote
{
juce::Result verifierSortieAudio (const juce::File& sortie, const DemandeSortie& demande)
{
    FormatSortie format;
    return choisirSortie (sortie, demande, format);
}

std::optional<FormatSortie> formatSortie (const juce::File& sortie, const DemandeSortie& demande)
{
    FormatSortie format;
    if (choisirSortie (sortie, demande, format).failed())
        return std::nullopt;
    return format;
}

EcritureEchantillons::EcritureEchantillons (Encodeur& e, ModeDither mode, double taux, std::uint64_t graine, int nbCanaux, int tailleMax)
    : encodeur (e), canaux (nbCanaux)
{
    // Without a quantiser the buffers stay empty, and its absence is what sends ecrire down the
    // float path.
    if (! encodeur.getFormat().entiers())
        return;
    quantificateur.emplace (encodeur.getFormat().bits, mode, nbCanaux, taux, graine);
    dimensionner (tailleMax);
}

void EcritureEchantillons::dimensionner (int n)
{
    taille = std::max (1, n);
    entiers.resize ((size_t) (canaux * taille));
    relus.resize ((size_t) (canaux * taille));
    lignesEntiers.assign ((size_t) canaux, nullptr);
    lignesRelues.assign ((size_t) canaux, nullptr);
    // Resizing may move the storage, so the row pointers are rebuilt each time. Channels lie end
    // to end: with 512 samples each, channel 1 starts at index 512.
    for (int c = 0; c < canaux; ++c)
    {
        lignesEntiers[(size_t) c] = entiers.data() + c * taille;
        lignesRelues[(size_t) c] = relus.data() + c * taille;
    }
}

bool EcritureEchantillons::ecrire (const float* const* echantillons, int n)
{
    if (! quantificateur)
    {
        // Borrowed, not copied: getEcrits is then good only as long as the caller's own buffers.
        ecrits = echantillons;
        return encodeur.ecrireFlottants (echantillons, n);
    }
    if (n > taille)
        dimensionner (n);
    quantificateur->quantifier (echantillons, lignesEntiers.data(), n);

    // One LSB in full-scale units: at 16 bits 2^-15, so -32768 reads back as -1.0 and 32767 as
    // about 0.99997.
    const float versFlottant = (float) std::ldexp (1.0, 1 - quantificateur->getBits());
    for (int c = 0; c < canaux; ++c)
    {
        const std::int32_t* v = lignesEntiers[(size_t) c];
        float* relu = lignesRelues[(size_t) c];
        for (int i = 0; i < n; ++i)
            relu[i] = (float) v[i] * versFlottant;
    }
    ecrits = lignesRelues.data();
    return encodeur.ecrireEntiers (lignesEntiers.data(), n);
}

juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, const DemandeSortie& demande,
                          const MetadonneesConteneur& etiquettes, const std::function<juce::Result (Encodeur&)>& ecrire, const SurEcrit& surEcrit)
{
    FormatSortie format;
    if (auto r = choisirSortie (sortie, demande, format); r.failed())
        return r;
    if (auto refus = refusTaux (format, (int) std::lround (taux)))
        return juce::Result::fail ("cannot write " + sortie.getFileName() + ": " + *refus);
    return ecrireAudioFormat (transaction, sortie, taux, canaux, format, etiquettes, ecrire, surEcrit);
}

juce::Result ecrireAudioFormat (Transaction* transaction, const juce::File& sortie, double taux, int canaux, const FormatSortie& format,
                                const MetadonneesConteneur& etiquettes, const std::function<juce::Result (Encodeur&)>& ecrire, const SurEcrit& surEcrit)
{
    Transaction seule;
    auto& t = transaction != nullptr ? *transaction : seule;
    auto r = t.ajouter (sortie, [&] (FichierTemporaire& fichier) {
        Encodeur encodeur;
        if (auto o = encodeur.ouvrir (fichier, format, (int) std::lround (taux), canaux, etiquettes); o.failed())
            return o;
        // The file's own error comes first, since a failed write may be what made `ecrire` give
        // up.
        if (auto e = ecrire (encodeur); e.failed())
            return fichier.etat().failed() ? fichier.etat() : e;
        if (auto e = encodeur.terminer(); e.failed())
            return e;
        // Runs after the encoder has finished but before the rename, so a failure here fails the
        // set and leaves the target as it was.
        return surEcrit ? surEcrit (juce::File (fichier.getChemin())) : juce::Result::ok();
    });
    // With a caller's transaction, success means only that the temporary is ready: the target
    // changes when the caller validates.
    if (r.failed() || transaction != nullptr)
        return r;
    return seule.valider();
}

juce::Result ecrireAudio (const juce::File& sortie, double taux, int canaux, const DemandeSortie& demande,
                          const std::function<juce::Result (Encodeur&)>& ecrire)
{
    return ecrireAudio (nullptr, sortie, taux, canaux, demande, {}, ecrire);
}
}
