/*
 * Runs a block through a ×2 up-sampling filter and back down through a second one, using half-band
 * FIRs designed by JUCE. On each channel, the up pass fills the buffer that getSortie returns, the
 * caller may alter it there, and the down pass reads it with the same n. Both passes append the
 * block after a saved history, convolve, then keep the tail for the next call, so blocks must
 * arrive in order. initProcessing must come first, as the constructor only designs the filters.
 */
#include "engine/EtageDemiBande.h"

#include "engine/ConvolutionDemiBande.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstring>

EtageDemiBande::Filtre EtageDemiBande::concevoir (float largeur, float attenuationDb)
{
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (largeur, attenuationDb);
    const float* fir = coefficients->getRawCoefficients();
    const int nbTaps = (int) coefficients->getFilterOrder() + 1; // 4k + 3: the centre tap is odd

    Filtre f;
    f.demiOrdre = nbTaps / 2;
    f.centre = fir[f.demiOrdre];

    // With the centre at an odd index, the even indices lie at odd distances from it; the skipped
    // taps are the half-band's zeros. For 7 taps, demiOrdre is 3 and fir[0] and fir[2] are kept.
    for (int k = 0; k < f.demiOrdre; k += 2)
        f.coefs.push_back (fir[k]);

    return f;
}

EtageDemiBande::EtageDemiBande (VersionProcesseur v, int canaux, float largeurHaut, float attenuationHautDb, float largeurBas, float attenuationBasDb)
    : version (v),
      nbCanaux (canaux),
      haut (concevoir (largeurHaut, attenuationHautDb)),
      bas (concevoir (largeurBas, attenuationBasDb))
{
}

void EtageDemiBande::initProcessing (int tailleEntreeMax)
{
    const auto canaux = (size_t) nbCanaux;
    const auto n = (size_t) tailleEntreeMax;
    histoHaut.assign (canaux, TamponAligne ((size_t) haut.demiOrdre + n));
    histoPairs.assign (canaux, TamponAligne ((size_t) bas.demiOrdre + n));
    // The odd samples meet only the centre tap, so their history is about half as long: 2 samples
    // for a demiOrdre of 3.
    histoImpairs.assign (canaux, TamponAligne ((size_t) (bas.demiOrdre + 1) / 2 + n));
    tamponSortie.assign (canaux, TamponAligne (2 * n));
    convolues.assign (n, 0.0f);
}

void EtageDemiBande::reset() noexcept
{
    for (auto* tampons : { &histoHaut, &histoPairs, &histoImpairs, &tamponSortie })
        for (auto& t : *tampons)
            std::fill (t.begin(), t.end(), 0.0f);
}

namespace
{
// After a block of n samples, the last `garde` samples of prefix + block become the prefix.
void garderHistorique (float* tampon, int garde, int n) noexcept
{
    // The two ranges overlap when the block is shorter than the history, hence memmove. With garde
    // = 3 and n = 2, samples 2 to 4 move to 0 to 2, so one old sample survives.
    std::memmove (tampon, tampon + n, sizeof (float) * (size_t) garde);
}
} // namespace

__attribute__ ((always_inline)) inline void EtageDemiBande::monter (const float* entree, int canal, int n) noexcept
{
    const int prefixe = haut.demiOrdre;
    float* x = histoHaut[(size_t) canal].data();
    float* y = getSortie (canal);

    for (int i = 0; i < n; ++i)
        x[prefixe + i] = 2.0f * entree[i];

    // Even outputs: the pairs of taps over the stuffed-in inputs. Odd outputs: the input half
    // a filter length back, through the centre tap alone.
    convolutionDemiBande (version, x, haut.coefs.data(), (int) haut.coefs.size(), prefixe, convolues.data(), n);
    // aCentre[i] is the input (prefixe − 1) / 2 samples before the current one. With a prefix of 3
    // it is x[2 + i], one before x[3 + i].
    const float* aCentre = x + (prefixe + 1) / 2;

    for (int i = 0; i < n; ++i)
    {
        y[2 * i] = convolues[(size_t) i];
        y[2 * i + 1] = aCentre[i] * haut.centre;
    }

    // Only once both output phases are computed, since this overwrites the start of x that they
    // read.
    garderHistorique (x, prefixe, n);
}

__attribute__ ((always_inline)) inline void EtageDemiBande::descendre (float* sortie, int canal, int n) noexcept
{
    // Output i needs the odd sample (demiOrdre + 1) / 2 places back, which is exactly where
    // impairs[i] falls behind this shorter prefix.
    const int prefixePairs = bas.demiOrdre;
    const int prefixeImpairs = (bas.demiOrdre + 1) / 2;
    float* pairs = histoPairs[(size_t) canal].data();
    float* impairs = histoImpairs[(size_t) canal].data();
    const float* y = getSortie (canal);

    for (int i = 0; i < n; ++i)
    {
        pairs[prefixePairs + i] = y[2 * i];
        impairs[prefixeImpairs + i] = y[2 * i + 1];
    }

    // The even samples meet the pairs of taps; the odd ones only the centre tap, added last.
    convolutionDemiBande (version, pairs, bas.coefs.data(), (int) bas.coefs.size(), prefixePairs, sortie, n);

    for (int i = 0; i < n; ++i)
        sortie[i] += impairs[i] * bas.centre;

    garderHistorique (pairs, prefixePairs, n);
    garderHistorique (impairs, prefixeImpairs, n);
}

void EtageDemiBande::processSamplesUp (const float* entree, int canal, int n) noexcept
{
    (this->*selonVersion (version, &EtageDemiBande::monterPortable, &EtageDemiBande::monterV3, &EtageDemiBande::monterV4)) (entree, canal, n);
}

void EtageDemiBande::processSamplesDown (float* sortie, int canal, int n) noexcept
{
    (this->*selonVersion (version, &EtageDemiBande::descendrePortable, &EtageDemiBande::descendreV3, &EtageDemiBande::descendreV4)) (sortie, canal, n);
}

void EtageDemiBande::monterPortable (const float* e, int c, int n) noexcept { monter (e, c, n); }
void EtageDemiBande::monterV3 (const float* e, int c, int n) noexcept { monter (e, c, n); }
void EtageDemiBande::monterV4 (const float* e, int c, int n) noexcept { monter (e, c, n); }
void EtageDemiBande::descendrePortable (float* s, int c, int n) noexcept { descendre (s, c, n); }
void EtageDemiBande::descendreV3 (float* s, int c, int n) noexcept { descendre (s, c, n); }
void EtageDemiBande::descendreV4 (float* s, int c, int n) noexcept { descendre (s, c, n); }

float EtageDemiBande::getLatencyInSamples() const noexcept
{
    // Each filter delays by half its order; computed in float, as the reported latency always was.
    return static_cast<float> (2 * haut.demiOrdre + 2 * bas.demiOrdre) * 0.5f;
}
