#include "engine/ConvolutionDemiBande.h"
#include "engine/VersionsProcesseur.h"

#include <cstring>

namespace
{
// Eight consecutive outputs. Vector arithmetic of the compiler: AVX registers in the v3 and v4
// versions, pairs of SSE registers in the version every x86-64 runs. No version may fuse a
// product into an addition, which would round differently (the file is built without).
typedef float Huit __attribute__ ((vector_size (32)));

inline void charger (Huit& v, const float* p) noexcept { std::memcpy (&v, p, sizeof (Huit)); }
inline void ranger (float* p, const Huit& v) noexcept { std::memcpy (p, &v, sizeof (Huit)); }
} // namespace

ORVANE_VERSIONS_PROCESSEUR
void convolutionDemiBande (const float* x, const float* coefs, int nbCoefs, int ecart, float* y, int n) noexcept
{
    int i = 0;

    // 32 outputs at a time: four independent sums hide the latency of the additions.
    for (; i + 32 <= n; i += 32)
    {
        Huit s0 {}, s1 {}, s2 {}, s3 {};

        for (int j = 0; j < nbCoefs; ++j)
        {
            const float* avant = x + i + j;
            const float* apres = x + i + ecart - j;
            const float c = coefs[j];
            Huit a0, a1, a2, a3, b0, b1, b2, b3;
            charger (a0, avant);
            charger (a1, avant + 8);
            charger (a2, avant + 16);
            charger (a3, avant + 24);
            charger (b0, apres);
            charger (b1, apres + 8);
            charger (b2, apres + 16);
            charger (b3, apres + 24);
            s0 += (a0 + b0) * c;
            s1 += (a1 + b1) * c;
            s2 += (a2 + b2) * c;
            s3 += (a3 + b3) * c;
        }

        ranger (y + i, s0);
        ranger (y + i + 8, s1);
        ranger (y + i + 16, s2);
        ranger (y + i + 24, s3);
    }

    for (; i + 8 <= n; i += 8)
    {
        Huit s {};

        for (int j = 0; j < nbCoefs; ++j)
        {
            Huit a, b;
            charger (a, x + i + j);
            charger (b, x + i + ecart - j);
            s += (a + b) * coefs[j];
        }

        ranger (y + i, s);
    }

    for (; i < n; ++i)
    {
        float s = 0.0f;

        for (int j = 0; j < nbCoefs; ++j)
            s += (x[i + j] + x[i + ecart - j]) * coefs[j];

        y[i] = s;
    }
}
