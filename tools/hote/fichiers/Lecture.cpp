/*
 * Reads an audio file in passes, at its own rate or through a converter, and checks that each
 * complete pass gives the same samples as the first. ouvrir resets the state and opens the
 * decoder; lire then pulls blocks through lireFichier, hashes and counts them, and makes them
 * finite. A block shorter than asked ends the pass in finirPasse, which records the first pass's
 * length and hash or compares with them. After that lire returns 0 until rembobiner, and a failure
 * kept in echec lasts until the next ouvrir.
 */
#include "hote/fichiers/Lecture.h"
#include "hote/fichiers/Taux.h"

#include "engine/EchantillonFini.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace hote
{
namespace
{
constexpr std::uint64_t empreinteVide = 0xcbf29ce484222325ull; // FNV-1a's offset basis

// FNV-1a over each sample's bits, frame by frame: the same samples give the same value whatever
// blocks they were read in.
std::uint64_t empreindre (std::uint64_t h, const float* const* canaux, int nbCanaux, int n)
{
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < nbCanaux; ++c)
        {
            std::uint32_t bits;
            // Copies the float's bit pattern without breaking the aliasing rules; 0.0 and -0.0
            // therefore hash differently.
            std::memcpy (&bits, canaux[c] + i, sizeof (bits));
            h = (h ^ bits) * 0x100000001b3ull;
        }
    return h;
}
}

Source Lecture::commeSource (bool enBoucle)
{
    // The lambda holds this, so the Lecture must outlive it. With 10000 samples and blocks of 4096
    // it gives 4096, 4096, 1808, then rewinds on the next call; a file that gave no sample is not
    // rewound.
    return [this, enBoucle] (float* const* canaux, int n) {
        int m = lire (canaux, n);
        if (m == 0 && enBoucle && position > 0)
        {
            rembobiner();
            m = lire (canaux, n);
        }
        return m;
    };
}

juce::Result Lecture::ouvrir (const juce::File& f, std::optional<int> taux)
{
    fichier = f;
    position = 0;
    empreinte = empreinteVide;
    finie = false;
    premiere.reset();
    troncature.reset();
    conversion.reset();
    echec = juce::Result::ok();
    if (auto r = decodeur.ouvrir (f); r.failed())
        return r;
    if (! tauxAccepte (getTaux()))
        return juce::Result::fail ("sample rate " + juce::String (decodeur.getTaux()) + " Hz of " + f.getFileName() + " is outside "
                                   + tauxAcceptes());
    if (taux && *taux != decodeur.getTaux())
    {
        if (! tauxAccepte (*taux))
            return juce::Result::fail ("a sample rate of " + juce::String (*taux) + " Hz is outside " + tauxAcceptes());
        conversion.emplace();
        if (auto r = conversion->ouvrir (decodeur.getTaux(), *taux, decodeur.getNbCanaux()); r.failed())
        {
            // Dropped so that lireFichier and aCeTaux do not go through a converter that failed to
            // open.
            conversion.reset();
            return juce::Result::fail (f.getFileName() + ": " + r.getErrorMessage());
        }
    }
    return juce::Result::ok();
}

juce::int64 Lecture::aCeTaux (juce::int64 echantillons) const
{
    return conversion ? longueurConvertie (echantillons, conversion->getTauxEntree(), conversion->getTauxSortie()) : echantillons;
}

int Lecture::lireFichier (float* const* canaux, int n)
{
    // These samples may still hold NaN or infinity; lire cleans them after hashing.
    if (! conversion)
        return decodeur.lire (canaux, n);
    return conversion->lire (
        [this] (float* const* entrees, int k) {
            // Made finite before the converter, whose filter would spread a NaN over its length.
            const int m = decodeur.lire (entrees, k);
            for (int c = 0; c < getNbCanaux(); ++c)
                for (int i = 0; i < m; ++i)
                    entrees[c][i] = echantillonFini (entrees[c][i]);
            return m;
        },
        canaux, n);
}

void Lecture::rembobiner()
{
    // A pass over an empty file ends with position still 0, so finie is tested too. The first
    // pass's record is kept, for the next one to be compared with.
    if (position == 0 && ! finie)
        return;
    position = 0;
    empreinte = empreinteVide;
    finie = false;
    if (conversion)
        conversion->recommencer();
    if (echec.wasOk())
        if (auto r = decodeur.recommencer(); r.failed())
            echec = r;
}

int Lecture::lire (float* const* canaux, int n, float facteur)
{
    if (finie || echec.failed() || n <= 0)
        return 0;
    const int m = lireFichier (canaux, n);
    const int nbCanaux = getNbCanaux();
    // Hashed before the gain is applied, so passes read with different values of facteur still
    // compare equal.
    empreinte = empreindre (empreinte, canaux, nbCanaux, m);
    position += m;
    // In place: the decoder has written straight into the caller's channels.
    for (int c = 0; c < nbCanaux; ++c)
        for (int i = 0; i < m; ++i)
            canaux[c][i] = echantillonFini (canaux[c][i]) * facteur;
    // When the length is an exact multiple of n, the last full block does not end the pass; the
    // next call, which gets 0, does.
    if (m < n)
        finirPasse();
    return m;
}

// Decodes a whole pass only if none has been completed, and then leaves the reader at its end:
// rewind before reading. On a failure the result is the number of samples read before it.
juce::int64 Lecture::compter()
{
    if (! premiere)
    {
        rembobiner();
        juce::AudioBuffer<float> bloc (getNbCanaux(), 4096);
        while (lire (bloc.getArrayOfWritePointers(), bloc.getNumSamples()) > 0)
        {
        }
    }
    return premiere ? premiere->longueur : position;
}

void Lecture::finirPasse()
{
    finie = true;
    troncature = decodeur.getTroncature();
    if (troncature)
    {
        // Brings the decoder's counts to the output rate, the one position is counted in.
        troncature->lus = aCeTaux (troncature->lus);
        if (troncature->annonces)
            troncature->annonces = aCeTaux (*troncature->annonces);
    }
    if (decodeur.getEchec().failed())
    {
        // Returns before the record below, so a pass cut short by a decoding error never becomes
        // the reference.
        echec = decodeur.getEchec();
        return;
    }
    if (! premiere)
        premiere = Passe { position, empreinte };
    else if (premiere->longueur != position || premiere->empreinte != empreinte)
        echec = juce::Result::fail (fichier.getFullPathName()
                                    + " reads differently from one pass to the next: it changed, or it cannot be decoded the same way twice");
}
}
