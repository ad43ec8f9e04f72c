#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hote
{
/** How float samples are reduced to fixed point. */
enum class ModeDither
{
    tpdf,    // triangular dither of ±1 LSB peak, then rounding to the nearest integer
    faconne, // the same inside an error-feedback loop that moves the noise where the ear is least keen
    aucun    // rounding to the nearest integer, no dither: its error follows the signal
};

/** "tpdf", "shaped" or "none", the option's words. */
const char* nomDither (ModeDither mode);

/** The mode one of those words names, or none. */
std::optional<ModeDither> lireDither (std::string_view nom);

/** The one sample rate the shaping filter was designed for, in Hz. */
inline constexpr double tauxFiltreFaconne = 44100.0;

/** Why `mode` cannot quantise a file at `taux` Hz (the shaping filter exists at one rate only),
    in one line; none when it can. */
std::optional<std::string> refusDither (ModeDither mode, double taux);

/** The largest difference, in LSB of `bits` bits, between an integer the quantiser gives and the
    float it was given when that float lies within the integer range, -1.0 to 1.0 less one LSB
    (beyond, the sample saturates, which only brings it nearer zero: the excess is the
    clipping's, not the quantiser's). Rounding: 0.5. TPDF: 1.5, the dither's peak of 1 and the
    rounding's 0.5. Shaped: 1.5 times one plus the sum of the filter's coefficients' magnitudes,
    14.04 (see Dither.cpp), since each output error is the present rounding error less the
    filtered past ones, each under 1.5. At 32 bits every mode only rounds: 0.5. */
double erreurMaxLsb (ModeDither mode, int bits);

/** The same in full-scale units (1.0 the float's full scale), what a ceiling must leave free. */
double erreurMax (ModeDither mode, int bits);

/** A 64-bit hash of what decides a render's output, from which its dither is seeded: the same
    texts, numbers and samples give the same value on every machine (their bits are hashed, never
    their printed form), and a different file another one. Samples are taken frame by frame, so
    the value does not depend on the blocks they came in. Not cryptographic: it tells files
    apart, it does not hide them. */
class EmpreinteDither
{
public:
    void ajouter (std::string_view texte);
    void ajouter (double nombre);
    /** The next `n` frames of `nbCanaux` channels. */
    void ajouter (const float* const* canaux, int nbCanaux, int n);

    std::uint64_t graine() const;

private:
    void melanger (std::uint64_t mot);

    std::uint64_t etat = 0x6f7276616e65ull; // any fixed start will do; this one spells the product
    std::uint64_t mots = 0;
};

/** Reduces float samples (full scale ±1.0) to `bits`-bit integers, right-justified (16 bits:
    -32768 to 32767), per channel, block after block: the generator and the shaping filter run
    on from one block to the next, so the result does not depend on how the samples are cut.

    Below 32 bits, tpdf and shaped dither as said above; none rounds. At 32 bits nothing is
    reduced: a float's 24-bit mantissa fits whole for any sample above 2^-8 of full scale, and
    below that the bits lost are under 2^-32 (-192 dBFS), so every mode rounds, without dither.

    A sample beyond full scale saturates at the integer range (+1.0 gives 32767 at 16 bits); a
    non-finite sample gives 0. Deterministic: the dither comes from a generator of its own
    (xoshiro256**), one per channel, seeded from the caller's 64-bit seed alone.

    Real-time safe once built: quantifier allocates nothing and throws nothing. */
class Quantificateur
{
public:
    /** `bits` from 16 to 32. Throws std::invalid_argument for another depth, a channel count
        under 1, or a mode refusDither refuses at `taux`. */
    Quantificateur (int bits, ModeDither mode, int nbCanaux, double taux, std::uint64_t graine);

    /** Quantises the next `n` samples of each of the channels: entree[c][i] to sortie[c][i]. */
    void quantifier (const float* const* entree, std::int32_t* const* sortie, int n) noexcept;

    int getBits() const { return bits; }
    ModeDither getMode() const { return mode; }
    /** erreurMax (mode, bits). */
    double getErreurMax() const { return erreurMax (mode, bits); }

private:
    /** xoshiro256** (Blackman and Vigna, 2018), seeded through splitmix64 as its authors advise:
        written out so that every standard library gives the same numbers. */
    struct Generateur
    {
        std::array<std::uint64_t, 4> s {};
        explicit Generateur (std::uint64_t graine);
        std::uint64_t suivant() noexcept;
    };

    /** One channel's generator and its past errors, the most recent first, in LSB. */
    struct Canal
    {
        Generateur generateur;
        std::array<double, 5> erreurs {};
    };

    double quantifierUn (double x, Canal& canal) noexcept;

    int bits;
    ModeDither mode;
    double echelle;          // LSB per full scale: 2^(bits - 1)
    double minimum, maximum; // the integer range
    std::vector<Canal> canaux;
};
}
