/*
 * Measures a signal as it streams by: loudness and peaks through libebur128, and for the picture a
 * peak envelope and a short-term loudness curve in columns. ajouter() cuts its input at tenths of
 * a second, feeds the envelope and the meter, and has lire() take a reading at each cut;
 * resultats() then gathers the figures. Without a meter the envelope is still filled and the
 * loudness stays unmeasured.
 */
#include "hote/rapport/Releves.h"

#include "engine/EchantillonFini.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <cmath>

namespace hote
{
// Owns the libebur128 state and frees it with itself.
struct Releves::Etat
{
    ebur128_state* mesureur;
    ~Etat() { ebur128_destroy (&mesureur); }
};

namespace
{
// The histogram mode bins the block loudnesses, so that memory does not grow with the signal's
// length.
constexpr int modes = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK
                      | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM;

// What libebur128 takes, and far more than the host does.
bool tauxMesurable (double taux) { return taux >= 16.0 && taux <= 2822400.0; }

// A figure libebur128 gives, or none where it refuses.
double lu (int (*figure) (ebur128_state*, double*), ebur128_state* mesureur)
{
    double v = 0.0;
    return figure (mesureur, &v) == EBUR128_SUCCESS ? v : ResultatsReleves::rien;
}
}

const char* regleSonie (int nbCanaux, bool doubleMono)
{
    return nbCanaux > 1 ? "stereo" : doubleMono ? "dual mono"
                                                : "mono";
}

// `decoupe` sizes both column vectors, so it must be declared before them. A reading interval is a
// tenth of a second, 4410 frames at 44.1 kHz, and never zero, or ajouter() would not advance.
Releves::Releves (double taux, int canaux, juce::int64 longueur, int nbColonnes, bool doubleMono)
    : tauxEchantillonnage (taux), nbCanaux (juce::jlimit (1, 2, canaux)), decoupe (longueur, nbColonnes),
      cretes ((size_t) decoupe.nombre, 0.0f), courtsTermes ((size_t) decoupe.nombre, (float) ResultatsReleves::rien),
      echantillonsParLecture (tauxMesurable (taux) ? (int) std::lround (taux / 10.0) : 1)
{
    // Another rate leaves the loudness unmeasured; the envelope is still drawn.
    if (tauxMesurable (taux))
        if (auto* mesureur = ebur128_init ((unsigned) nbCanaux, (unsigned long) std::lround (taux), modes))
        {
            etat.reset (new Etat { mesureur });
            // Counts the single channel twice, which reads about 3 LU louder.
            if (compteDouble (nbCanaux, doubleMono))
                ebur128_set_channel (mesureur, 0, EBUR128_DUAL_MONO);
        }
    entrelace.resize ((size_t) (echantillonsParLecture * nbCanaux));
}

// Defaulted here, where Etat is complete, as destroying it requires.
Releves::~Releves() = default;
Releves::Releves (Releves&&) noexcept = default;

void Releves::ajouter (const float* const* canaux, int n)
{
    for (int fait = 0; fait < n;)
    {
        // Stops at the next reading, so the readings do not depend on the caller's block sizes:
        // with 4000 of 4410 frames gone, a block of 1000 is split into 410 and 590.
        const int k = juce::jmin (n - fait, echantillonsParLecture - depuisLecture);
        for (int i = 0; i < k; ++i)
            for (int c = 0; c < nbCanaux; ++c)
                entrelace[(size_t) (i * nbCanaux + c)] = echantillonFini (canaux[c][fait + i]);

        // The envelope, one column's share of the frames at a time.
        for (int i = 0; i < k && position + i < decoupe.longueur;)
        {
            const int colonne = decoupe.colonne (position + i);
            // Where the column ends within this chunk, or the chunk's own end if that comes first.
            const int fin = (int) juce::jmin<juce::int64> (k, decoupe.debut (colonne + 1) - position);
            const auto etendue = juce::FloatVectorOperations::findMinAndMax (entrelace.data() + i * nbCanaux, (fin - i) * nbCanaux);
            // The largest magnitude of a range from -0.8 to 0.5 is 0.8, hence the negated minimum.
            cretes[(size_t) colonne] = juce::jmax (cretes[(size_t) colonne], -etendue.getStart(), etendue.getEnd());
            i = fin;
        }

        if (etat != nullptr)
            ebur128_add_frames_float (etat->mesureur, entrelace.data(), (size_t) k);
        fait += k;
        // Must advance before lire(), which files its reading under the last frame fed, position -
        // 1.
        position += k;
        depuisLecture += k;
        if (depuisLecture == echantillonsParLecture)
        {
            depuisLecture = 0;
            lire();
        }
    }
}

void Releves::lire()
{
    if (etat == nullptr)
        return;
    double m = 0.0, s = 0.0;
    if (ebur128_loudness_momentary (etat->mesureur, &m) == EBUR128_SUCCESS)
        momentaneeMax = juce::jmax (momentaneeMax, m);
    if (ebur128_loudness_shortterm (etat->mesureur, &s) != EBUR128_SUCCESS)
        return;
    courtTermeMax = juce::jmax (courtTermeMax, s);
    // A later reading in the same column replaces the earlier one; a column no reading falls in
    // keeps `rien`.
    if (position - 1 < decoupe.longueur)
        courtsTermes[(size_t) decoupe.colonne (position - 1)] = (float) s;
}

ResultatsReleves Releves::resultats() const
{
    ResultatsReleves r;
    if (etat == nullptr)
        return r;
    auto* m = etat->mesureur;
    r.integree = lu (ebur128_loudness_global, m);
    r.plage = lu (ebur128_loudness_range, m);
    r.momentaneeMax = momentaneeMax;
    r.courtTermeMax = courtTermeMax;
    double v = 0.0, vraie = 0.0, echantillon = 0.0;
    // The peaks are linear here: the loudest channel is kept, then converted to dB.
    for (unsigned c = 0; c < (unsigned) nbCanaux; ++c)
    {
        if (ebur128_true_peak (m, c, &v) == EBUR128_SUCCESS)
            vraie = juce::jmax (vraie, v);
        if (ebur128_sample_peak (m, c, &v) == EBUR128_SUCCESS)
            echantillon = juce::jmax (echantillon, v);
    }
    r.creteVraie = enDb (vraie);
    r.creteEchantillon = enDb (echantillon);
    return r;
}
}
