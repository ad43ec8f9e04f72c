/*
 * Computes the half-band filter's outputs in blocks of decreasing width. One template holds the
 * loops, three wrappers instantiate it with different vector types, and the public function calls
 * the wrapper that selonVersion picks. Every path adds the pairs of one output in the same order
 * of j, so the width changes the speed and not the result.
 */
#include "engine/ConvolutionDemiBande.h"
#include "engine/Vecteurs.h"
#include "engine/VersionsProcesseur.h"

namespace
{
/** Outputs [i, i + L), L the lanes of V, one sum per lane. */
template <typename V>
__attribute__ ((always_inline)) inline void unVecteur (const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int i) noexcept
{
    V s {};
    for (int j = 0; j < nbCoefs; ++j)
    {
        V a, b;
        charger (a, x + i + j);
        // Index j moves this load backwards, but the lanes still run forwards: lane k holds x[i +
        // k + ecart - j], the mirror partner of lane k in a. No reversal is needed, though the
        // addresses have no fixed alignment.
        charger (b, x + i + ecart - j);
        s += (a + b) * coefs[j];
    }
    ranger (y + i, s);
}

/** Tiles of four vectors of outputs, whose four independent sums hide the latency of the
    additions; then single vectors of Grand, then of Petit, then single outputs. */
template <typename Grand, typename Petit>
__attribute__ ((always_inline)) inline void convoluer (const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int n) noexcept
{
    // Each loop resumes at the i the last one left. With 16 lanes in Grand, 8 in Petit and n = 45,
    // no tile of 64 fits; two Grand vectors reach 32, one Petit 40, and five single outputs
    // finish.
    constexpr int L = voies<Grand>;
    int i = 0;

    for (; i + 4 * L <= n; i += 4 * L)
    {
        Grand s0 {}, s1 {}, s2 {}, s3 {};

        for (int j = 0; j < nbCoefs; ++j)
        {
            const float* avant = x + i + j;
            const float* apres = x + i + ecart - j;
            const float c = coefs[j];
            Grand a0, a1, a2, a3, b0, b1, b2, b3;
            charger (a0, avant);
            charger (a1, avant + L);
            charger (a2, avant + 2 * L);
            charger (a3, avant + 3 * L);
            charger (b0, apres);
            charger (b1, apres + L);
            charger (b2, apres + 2 * L);
            charger (b3, apres + 3 * L);
            s0 += (a0 + b0) * c;
            s1 += (a1 + b1) * c;
            s2 += (a2 + b2) * c;
            s3 += (a3 + b3) * c;
        }

        ranger (y + i, s0);
        ranger (y + i + L, s1);
        ranger (y + i + 2 * L, s2);
        ranger (y + i + 3 * L, s3);
    }

    for (; i + L <= n; i += L)
        unVecteur<Grand> (x, coefs, nbCoefs, ecart, y, i);

    for (; i + voies<Petit> <= n; i += voies<Petit>)
        unVecteur<Petit> (x, coefs, nbCoefs, ecart, y, i);

    // Starts from zero and follows the same order as a vector lane, so an output does not depend
    // on which loop produced it.
    for (; i < n; ++i)
    {
        float s = 0.0f;

        for (int j = 0; j < nbCoefs; ++j)
            s += (x[i + j] + x[i + ecart - j]) * coefs[j];

        y[i] = s;
    }
}

void convolutionPortable (const float* x, const float* c, int m, int e, float* y, int n) noexcept { convoluer<Quatre, Quatre> (x, c, m, e, y, n); }
// convoluer is forced inline, so its loops are compiled inside each wrapper, under that wrapper's
// own target.
ORVANE_CIBLE_V3 void convolutionV3 (const float* x, const float* c, int m, int e, float* y, int n) noexcept { convoluer<Huit, Huit> (x, c, m, e, y, n); }
ORVANE_CIBLE_V4 void convolutionV4 (const float* x, const float* c, int m, int e, float* y, int n) noexcept { convoluer<Seize, Huit> (x, c, m, e, y, n); }
} // namespace

void convolutionDemiBande (VersionProcesseur version, const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int n) noexcept
{
    selonVersion (version, convolutionPortable, convolutionV3, convolutionV4) (x, coefs, nbCoefs, ecart, y, n);
}
