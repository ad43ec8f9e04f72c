// The half-band stages' convolution, in every version this processor runs, against the plain
// left-to-right sum it must give to the bit: at every block size around its tiles, from inputs at
// every alignment (the oversampler's own buffers only ever give it one), and writing nothing
// outside its outputs.
#include "engine/ConvolutionDemiBande.h"
#include "engine/TamponAligne.h"
#include "helpers/Versions.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace
{
struct Filtre
{
    int nbCoefs, ecart;
};

// The engine's six filters (ecart = 2 nbCoefs - 1); one tap; exactly one and just over one run
// of 16 taps; several runs; a pair's members far apart, and meeting in the middle.
// clang-format off
const Filtre filtres[] = { { 30, 59 }, { 20, 39 }, { 13, 25 }, { 12, 23 }, { 9, 17 }, { 8, 15 }, { 1, 1 },
                           { 16, 31 }, { 17, 33 }, { 40, 79 }, { 5, 40 }, { 13, 12 } };
// clang-format on

float sommeSimple (const float* x, const float* coefs, int nbCoefs, int ecart, int i)
{
    float s = 0.0f;
    for (int j = 0; j < nbCoefs; ++j)
        s += (x[i + j] + x[i + ecart - j]) * coefs[j];
    return s;
}

constexpr int garde = 16;               // outputs watched on each side of the block
constexpr float intouche = -12345.678f; // what they hold, and must still hold
} // namespace

TEST (HalfBandConvolution, everyVersionGivesThePlainSumBitForBit)
{
    std::mt19937 alea (17);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<int> tailles;
    for (int n = 0; n <= 200; ++n)
        tailles.push_back (n);
    for (const int n : { 511, 512, 1000 })
        tailles.push_back (n);

    for (const auto version : { VersionProcesseur::portable, VersionProcesseur::v3, VersionProcesseur::v4 })
    {
        if (! tourneIci (version))
            continue;

        for (const Filtre& f : filtres)
        {
            std::vector<float> coefs ((size_t) f.nbCoefs);
            for (auto& c : coefs)
                c = d (alea);

            for (const int n : tailles)
                for (int decalage = 0; decalage < 16; ++decalage)
                {
                    // Sized to the last input read, so that a sanitizer sees any read past it.
                    TamponAligne x ((size_t) (decalage + n + f.ecart));
                    for (auto& v : x)
                        v = d (alea);
                    std::vector<float> y ((size_t) (garde + n + garde), intouche);

                    convolutionDemiBande (version, x.data() + decalage, coefs.data(), f.nbCoefs, f.ecart, y.data() + garde, n);

                    for (int i = -garde; i < n + garde; ++i)
                    {
                        const float attendu = i >= 0 && i < n ? sommeSimple (x.data() + decalage, coefs.data(), f.nbCoefs, f.ecart, i) : intouche;
                        const float obtenu = y[(size_t) (garde + i)];
                        ASSERT_EQ (std::memcmp (&obtenu, &attendu, sizeof (float)), 0)
                            << nomVersion (version) << ": output " << i << " of " << n << " is " << obtenu << ", not " << attendu
                            << "; " << f.nbCoefs << " taps, ecart " << f.ecart << ", inputs " << decalage << " floats past a 64-byte line";
                    }
                }
        }
    }
}
