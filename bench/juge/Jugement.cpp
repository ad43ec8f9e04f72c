/*
 * Reads an audio file twice, block by block, for its integrated loudness and its ideal true peak,
 * and formats both as a tab-separated line. juger refuses an unusable rate or length before either
 * pass. The loudness pass runs first and also rejects non-finite samples, so the peak pass only
 * meets samples already checked. A failure at any step returns its message and leaves the caller's
 * Jugement as it was.
 */
#include "juge/Jugement.h"
#include "commun/FichierAudio.h"
#include "hote/rapport/CreteIdeale.h"

#include <ebur128.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// The segmenting itself happens in hote::CreteIdeale: the build stops if its middle no longer
// matches the constant that the seam tests place their peaks with.
static_assert (milieuSegmentJuge == hote::CreteIdeale::milieu);
constexpr int blocSonie = 65536;

// Owns the libebur128 state, so that each early return of mesurerSonie frees it; the null test
// covers a failed ebur128_init.
struct Ebur128
{
    ebur128_state* etat;
    explicit Ebur128 (ebur128_state* e) : etat (e) {}
    ~Ebur128()
    {
        if (etat != nullptr)
            ebur128_destroy (&etat);
    }
};

juce::Result mesurerSonie (juce::AudioFormatReader& lecteur, const juce::File& fichier, double& sonie)
{
    const int canaux = (int) lecteur.numChannels;
    Ebur128 mesure (ebur128_init ((unsigned) canaux, (unsigned long) lecteur.sampleRate, EBUR128_MODE_I));
    if (mesure.etat == nullptr)
        return juce::Result::fail ("libebur128 does not measure at " + juce::String (lecteur.sampleRate) + " Hz: " + fichier.getFullPathName());

    juce::AudioBuffer<float> bloc (canaux, blocSonie);
    std::vector<float> entrelace ((size_t) canaux * blocSonie);
    for (juce::int64 debut = 0; debut < lecteur.lengthInSamples; debut += blocSonie)
    {
        const int n = (int) std::min<juce::int64> (blocSonie, lecteur.lengthInSamples - debut);
        if (! lecteur.read (&bloc, 0, n, debut, true, canaux > 1))
            return juce::Result::fail ("read error at sample " + juce::String (debut) + ": " + fichier.getFullPathName());
        for (int c = 0; c < canaux; ++c)
        {
            const float* x = bloc.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (x[i]))
                    return juce::Result::fail ("non-finite sample at " + juce::String (debut + i) + ": " + fichier.getFullPathName());
                // libebur128 takes interleaved frames: in stereo, i = 2 of channel 1 lands at 2 *
                // 2 + 1 = 5. A short last block fills the first n frames, and only those are
                // passed on.
                entrelace[(size_t) (i * canaux + c)] = x[i];
            }
        }
        ebur128_add_frames_float (mesure.etat, entrelace.data(), (size_t) n);
    }
    ebur128_loudness_global (mesure.etat, &sonie);
    return juce::Result::ok();
}

// The host's own measure, which holds a lossy output's decoded peak under the ceiling: one
// implementation, so that the judge reads what the host held.
double mesurerCreteDb (juce::AudioFormatReader& lecteur)
{
    const int canaux = (int) lecteur.numChannels;
    hote::CreteIdeale crete (canaux, (int) std::lround (bordJugeSecondes * lecteur.sampleRate));
    juce::AudioBuffer<float> bloc (canaux, blocSonie);
    for (juce::int64 debut = 0; debut < lecteur.lengthInSamples; debut += blocSonie)
    {
        const int n = (int) std::min<juce::int64> (blocSonie, lecteur.lengthInSamples - debut);
        lecteur.read (&bloc, 0, n, debut, true, canaux > 1);
        crete.ajouter (bloc.getArrayOfReadPointers(), n);
    }
    return crete.finirDb();
}

void ecrireNombre (std::string& ligne, double valeur)
{
    if (std::isinf (valeur) && valeur < 0.0)
    {
        ligne += "-inf";
        return;
    }
    char tampon[64];
    // std::to_chars ignores the locale, so the decimal mark stays a point: -1.0625 gives -1.062.
    const auto r = std::to_chars (tampon, tampon + sizeof (tampon), valeur, std::chars_format::fixed, 3);
    ligne.append (tampon, r.ptr);
}
}

juce::Result juger (const juce::File& fichier, Jugement& jugement)
{
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    if (auto r = outils::ouvrirFichierAudio (fichier, lecteur); r.failed())
        return r;
    // Written as a negated range so that a NaN rate fails too, before the edge length is computed
    // from it.
    if (! (lecteur->sampleRate >= 1.0 && lecteur->sampleRate <= 1.0e6))
        return juce::Result::fail ("unusable sample rate " + juce::String (lecteur->sampleRate) + " Hz: " + fichier.getFullPathName());
    // With 0.1 s edges at 48 kHz, 9600 samples are refused and 9601 leave one to read.
    if (lecteur->lengthInSamples <= 2 * std::lround (bordJugeSecondes * lecteur->sampleRate))
        return juce::Result::fail ("shorter than its two 0.1 s edges, which are left out: " + fichier.getFullPathName());

    if (auto r = mesurerSonie (*lecteur, fichier, jugement.sonie); r.failed())
        return r;
    jugement.creteDb = mesurerCreteDb (*lecteur);
    return juce::Result::ok();
}

std::string ligneJugement (const std::string& nom, const Jugement& jugement)
{
    std::string ligne = nom + '\t';
    ecrireNombre (ligne, jugement.creteDb);
    ligne += '\t';
    ecrireNombre (ligne, jugement.sonie);
    return ligne;
}
