/*
 * Computes test signals as channels of floats, from the sample index, the rate and, for noise, a
 * seeded generator. Most generators start from a silent signal of the right shape and overwrite
 * it. Those whose level is not known beforehand end by measuring the largest sample over the
 * channels and scaling them all by one common gain, which keeps the balance between channels.
 */
#include "signaux/Signaux.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace signaux
{
namespace
{
const double pi = std::acos (-1.0);

Signal vide (double taux, double duree, int nbCanaux)
{
    return Signal ((size_t) nbCanaux, std::vector<float> ((size_t) std::lround (taux * duree), 0.0f));
}

/** Uniform values in [−1, 1), the same sequence on every platform for a given seed. */
struct Hasard
{
    explicit Hasard (unsigned graine) : moteur (graine) {}
    // The 32-bit draw divided by 2^31 lies in [0, 2), then moves down by 1: 0 gives -1 and 2^31
    // gives 0. The standard fixes the output of mt19937 but not the algorithms of its
    // distributions, so one of those could differ between platforms.
    double operator()() { return (double) moteur() / 2147483648.0 - 1.0; }
    std::mt19937 moteur;
};
}

Signal sinusEntreEchantillons (double taux, double duree, int nbCanaux)
{
    Signal s = vide (taux, duree, nbCanaux);
    for (auto& c : s)
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = (float) std::sin (pi / 2.0 * (double) i + pi / 4.0);
    return s;
}

Signal carre (double taux, double duree, int nbCanaux)
{
    Signal s = vide (taux, duree, nbCanaux);
    // The fraction of a 1 kHz period picks the sign: at 48 kHz a period is 48 samples, 24 at +1
    // then 24 at -1.
    for (auto& c : s)
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = std::fmod ((double) i * 1000.0 / taux, 1.0) < 0.5 ? 1.0f : -1.0f;
    return s;
}

Signal impulsions (double taux, double duree, int nbCanaux)
{
    Signal s = vide (taux, duree, nbCanaux);
    // At 48 kHz the gap is 1920 samples; the first impulse sits half a gap in, at 960, and the
    // next at 2880.
    const size_t ecart = (size_t) std::lround (0.04 * taux);
    for (auto& c : s)
        for (size_t i = ecart / 2, k = 0; i < c.size(); i += ecart, ++k)
            c[i] = k % 2 == 0 ? 1.0f : -1.0f;
    return s;
}

Signal bruitBlanc (double taux, double duree, int nbCanaux)
{
    Signal s = vide (taux, duree, nbCanaux);
    for (size_t k = 0; k < s.size(); ++k)
    {
        // A seed per channel makes the channels differ, and leaves a channel's noise the same
        // whatever the channel count.
        Hasard hasard (17u + (unsigned) k);
        for (auto& x : s[k])
            x = (float) hasard();
    }
    return s;
}

Signal bruitRose (double taux, double duree, int nbCanaux)
{
    Signal s = vide (taux, duree, nbCanaux);
    for (size_t k = 0; k < s.size(); ++k)
    {
        // Paul Kellet's economy pink filter: three poles give −3 dB per octave within 0.5 dB.
        Hasard hasard (29u + (unsigned) k);
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        for (auto& x : s[k])
        {
            const double blanc = hasard();
            b0 = 0.99765 * b0 + blanc * 0.0990460;
            b1 = 0.96300 * b1 + blanc * 0.2965164;
            b2 = 0.57000 * b2 + blanc * 1.0526913;
            x = (float) (b0 + b1 + b2 + blanc * 0.1848);
        }
    }
    normaliser (s, 1.0);
    return s;
}

Signal programmeDense (double taux, double duree, int nbCanaux)
{
    Signal s = vide (taux, duree, nbCanaux);
    for (size_t k = 0; k < s.size(); ++k)
    {
        Hasard hasard (41u + (unsigned) k);
        double phaseKick = 0.0;
        for (size_t i = 0; i < s[k].size(); ++i)
        {
            const double t = (double) i / taux;
            const double tempsKick = std::fmod (t, 0.25);
            // Catches the first sample of each quarter second, so that a kick starts from phase
            // zero.
            if (tempsKick < 1.0 / taux)
                phaseKick = 0.0;
            // The frequency falls from 165 towards 45 Hz during the hit, so the phase is summed
            // step by step; multiplying the current frequency by the time would give another pitch
            // curve.
            phaseKick += 2.0 * pi * (45.0 + 120.0 * std::exp (-tempsKick * 30.0)) / taux;
            const double kick = 0.9 * std::exp (-tempsKick * 12.0) * std::sin (phaseKick);

            // The offset puts the snare halfway between kicks: its time returns to 0 at 0.125 s,
            // 0.375 s and so on.
            const double tempsCaisse = std::fmod (t + 0.125, 0.25);
            // Drawn before the hats' own value, two draws per sample; changing their number or
            // order changes the whole signal.
            const double bruit = hasard();
            const double caisse = 0.5 * std::exp (-tempsCaisse * 25.0) * (0.6 * bruit + 0.4 * std::sin (2.0 * pi * 190.0 * t));

            const double tempsCharley = std::fmod (t, 0.0625);
            const double charley = 0.25 * std::exp (-tempsCharley * 90.0) * hasard();

            // A bass line of saw-like partials, a little detuned between channels.
            const double f = (k == 0 ? 55.0 : 55.3) * (std::fmod (t, 1.0) < 0.5 ? 1.0 : 1.5);
            double basse = 0.0;
            for (int h = 1; h <= 6; ++h)
                basse += std::sin (2.0 * pi * f * h * t) / h;

            s[k][i] = (float) (kick + caisse + charley + 0.35 * basse);
        }
    }
    normaliser (s, 1.0);
    return s;
}

Signal sinus (double taux, double duree, int nbCanaux, double frequence, double amplitude)
{
    Signal s = vide (taux, duree, nbCanaux);
    for (auto& c : s)
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = (float) (amplitude * std::sin (2.0 * pi * frequence * (double) i / taux));
    return s;
}

Signal programmeCourt (double taux, float crete)
{
    Signal canaux (2, std::vector<float> ((size_t) taux));
    // Shared by both channels, the second taking up the sequence where the first stopped.
    std::mt19937 hasard (3u);
    float plusGrand = 0.0f;
    for (size_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < canaux[k].size(); ++i)
        {
            const double t = (double) i / taux;
            const double temps = std::fmod (t, 0.25);
            const double kick = std::exp (-temps * 12.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-temps * 30.0)) * temps);
            const double bruit = ((double) hasard() / 4294967296.0 - 0.5) * std::exp (-std::fmod (t, 0.125) * 40.0);
            const double basse = std::sin (2.0 * pi * (k == 0 ? 55.0 : 55.4) * t) + 0.3 * std::sin (2.0 * pi * 165.0 * t);
            canaux[k][i] = (float) (kick + bruit + 0.4 * basse);
            plusGrand = std::max (plusGrand, std::abs (canaux[k][i]));
        }
    for (auto& c : canaux)
        for (auto& x : c)
            x *= crete / plusGrand;
    return canaux;
}

void ajouterSilence (Signal& s, int n)
{
    for (auto& c : s)
        c.resize (c.size() + (size_t) n, 0.0f);
}

void normaliser (Signal& s, double crete)
{
    float plusGrande = 0.0f;
    for (const auto& c : s)
        for (float x : c)
            plusGrande = std::max (plusGrande, std::abs (x));
    // A silent signal is left as it is, since its peak of 0 cannot be a divisor.
    if (plusGrande > 0.0f)
        for (auto& c : s)
            for (auto& x : c)
                x = (float) (x * crete / plusGrande);
}
}
