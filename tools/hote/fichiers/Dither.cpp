#include "hote/fichiers/Dither.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace hote
{
namespace
{
/** The error-feedback filter of the shaped mode: the five-coefficient E-weighted filter of
    Lipshitz, Vanderkooy and Wannamaker, "Minimally audible noise shaping" (J. Audio Eng. Soc.
    39(11), 1991), designed for 44.1 kHz, the one sox also calls "lipshitz". The noise it leaves
    is the rounding error through 1 - sum h[k] z^-(k+1): some 16 dB under flat TPDF below 3 kHz,
    27 dB under at 4 kHz where the ear hears best, 8 dB over at 15 kHz and 19 dB over at Nyquist,
    where it hears least; 12 dB more power in all. A published design in wide use, and a short
    one: its coefficients' magnitudes add up to 8.36, which bounds the error it adds at 14 LSB,
    0.004 dB under a ceiling of -1 dBTP at 16 bits. */
constexpr std::array<double, 5> filtreFaconne { 2.033, -2.165, 1.959, -1.590, 0.6149 };

constexpr double sommeModulesFiltre()
{
    double s = 0.0;
    for (double h : filtreFaconne)
        s += h < 0.0 ? -h : h;
    return s;
}

// The rounding's half LSB, and the triangular dither's peak of one LSB added to it.
constexpr double erreurArrondi = 0.5;
constexpr double erreurTpdf = 1.0 + erreurArrondi;

std::uint64_t splitmix64 (std::uint64_t& x) noexcept
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t tourner (std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

// 2^-32: a 32-bit half of the generator's word as a uniform value in [0, 1).
constexpr double unSur2p32 = 1.0 / 4294967296.0;
}

const char* nomDither (ModeDither mode)
{
    switch (mode)
    {
        case ModeDither::tpdf: return "tpdf";
        case ModeDither::faconne: return "shaped";
        case ModeDither::aucun: return "none";
    }
    return "";
}

std::optional<ModeDither> lireDither (std::string_view nom)
{
    for (auto mode : { ModeDither::tpdf, ModeDither::faconne, ModeDither::aucun })
        if (nom == nomDither (mode))
            return mode;
    return std::nullopt;
}

std::optional<std::string> refusDither (ModeDither mode, double taux)
{
    // A filter designed at one rate puts its dip and its rise at other frequencies at another
    // rate, where they no longer follow the ear: refused rather than used there.
    if (mode == ModeDither::faconne && taux != tauxFiltreFaconne)
        return "--dither shaped: its noise-shaping filter exists at 44100 Hz only, not at " + std::to_string ((long long) std::lround (taux))
               + " Hz; use tpdf";
    return std::nullopt;
}

double erreurMaxLsb (ModeDither mode, int bits)
{
    if (bits >= 32 || mode == ModeDither::aucun)
        return erreurArrondi;
    if (mode == ModeDither::tpdf)
        return erreurTpdf;
    return erreurTpdf * (1.0 + sommeModulesFiltre());
}

double erreurMax (ModeDither mode, int bits)
{
    return erreurMaxLsb (mode, bits) / std::ldexp (1.0, bits - 1);
}

void EmpreinteDither::melanger (std::uint64_t mot)
{
    // Each word goes through splitmix64's finaliser with all that came before: a bijection of
    // the state, so two inputs meet only by a 64-bit coincidence.
    std::uint64_t x = etat ^ mot;
    etat = splitmix64 (x);
    ++mots;
}

void EmpreinteDither::ajouter (std::string_view texte)
{
    for (unsigned char c : texte)
        melanger (c);
    melanger (0x100 + texte.size()); // where one text ends and the next begins
}

void EmpreinteDither::ajouter (double nombre)
{
    std::uint64_t bits;
    std::memcpy (&bits, &nombre, sizeof (bits));
    melanger (bits);
}

void EmpreinteDither::ajouter (const float* const* canaux, int nbCanaux, int n)
{
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < nbCanaux; ++c)
        {
            std::uint32_t bits;
            std::memcpy (&bits, canaux[c] + i, sizeof (bits));
            melanger (bits);
        }
}

std::uint64_t EmpreinteDither::graine() const
{
    std::uint64_t x = etat ^ mots;
    return splitmix64 (x);
}

Quantificateur::Generateur::Generateur (std::uint64_t graine)
{
    for (auto& mot : s)
        mot = splitmix64 (graine);
}

std::uint64_t Quantificateur::Generateur::suivant() noexcept
{
    const std::uint64_t resultat = tourner (s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = tourner (s[3], 45);
    return resultat;
}

Quantificateur::Quantificateur (int b, ModeDither m, int nbCanaux, double taux, std::uint64_t graine)
    : bits (b), mode (b >= 32 ? ModeDither::aucun : m), echelle (std::ldexp (1.0, b - 1)),
      minimum (-echelle), maximum (echelle - 1.0)
{
    if (b < 16 || b > 32)
        throw std::invalid_argument ("Quantificateur: " + std::to_string (b) + " bits, where 16 to 32 are possible");
    if (nbCanaux < 1)
        throw std::invalid_argument ("Quantificateur: no channel");
    if (auto refus = refusDither (mode, taux))
        throw std::invalid_argument (*refus);

    // Each channel its own sequence, so that the channels' dithers are independent: the same
    // sequence on both would put all the noise in the middle of the stereo image.
    std::uint64_t germe = graine;
    canaux.reserve ((size_t) nbCanaux);
    for (int c = 0; c < nbCanaux; ++c)
        canaux.push_back (Canal { Generateur (splitmix64 (germe)), {} });
}

double Quantificateur::quantifierUn (double x, Canal& canal) noexcept
{
    double v = x * echelle;
    if (mode == ModeDither::faconne)
        for (size_t k = 0; k < filtreFaconne.size(); ++k)
            v -= filtreFaconne[k] * canal.erreurs[k];

    double d = 0.0;
    if (mode != ModeDither::aucun)
    {
        // Two independent uniform values in [0, 1) from the word's halves: their difference is
        // triangular over (-1, 1) LSB, of mean zero, which makes the error's first two moments
        // independent of the signal.
        const std::uint64_t mot = canal.generateur.suivant();
        d = (double) (mot >> 32) * unSur2p32 - (double) (mot & 0xffffffffull) * unSur2p32;
    }

    // To the nearest, halves away from zero: std::round, which no rounding mode of the processor changes.
    const double arrondi = std::round (v + d);
    if (mode == ModeDither::faconne)
    {
        // The error fed back is the rounding's and the dither's, under 1.5 LSB, taken before the
        // saturation: a clipped sample's excess never enters the filter, which cannot wind up.
        std::copy_backward (canal.erreurs.begin(), canal.erreurs.end() - 1, canal.erreurs.end());
        canal.erreurs[0] = arrondi - v;
    }
    return std::clamp (arrondi, minimum, maximum);
}

void Quantificateur::quantifier (const float* const* entree, std::int32_t* const* sortie, int n) noexcept
{
    for (size_t c = 0; c < canaux.size(); ++c)
    {
        auto& canal = canaux[c];
        const float* x = entree[c];
        std::int32_t* y = sortie[c];
        for (int i = 0; i < n; ++i)
            y[i] = std::isfinite (x[i]) ? (std::int32_t) quantifierUn ((double) x[i], canal) : 0;
    }
}
}
