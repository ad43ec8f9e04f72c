#include "engine/ProduitScalaire.h"
#include "engine/VersionsProcesseur.h"

#include <cstring>

namespace
{
// Eight lanes: AVX registers in the v3 and v4 versions, pairs of SSE registers elsewhere.
typedef float Huit __attribute__ ((vector_size (32)));

inline void charger (Huit& v, const float* p) noexcept { std::memcpy (&v, p, sizeof (Huit)); }
} // namespace

ORVANE_VERSIONS_PROCESSEUR
float produitScalaire (const float* a, const float* b, int n) noexcept
{
    // Four independent sums, so that each addition need not wait for the previous one.
    Huit s0 {}, s1 {}, s2 {}, s3 {};
    int i = 0;

    for (; i + 32 <= n; i += 32)
    {
        Huit a0, a1, a2, a3, b0, b1, b2, b3;
        charger (a0, a + i);
        charger (a1, a + i + 8);
        charger (a2, a + i + 16);
        charger (a3, a + i + 24);
        charger (b0, b + i);
        charger (b1, b + i + 8);
        charger (b2, b + i + 16);
        charger (b3, b + i + 24);
        s0 += a0 * b0;
        s1 += a1 * b1;
        s2 += a2 * b2;
        s3 += a3 * b3;
    }

    for (; i + 8 <= n; i += 8)
    {
        Huit x, y;
        charger (x, a + i);
        charger (y, b + i);
        s0 += x * y;
    }

    const Huit s = (s0 + s1) + (s2 + s3);
    float total = ((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7]));

    for (; i < n; ++i)
        total += a[i] * b[i];

    return total;
}

ORVANE_VERSIONS_PROCESSEUR
void quatreProduitsScalaires (const float* const* a, const float* const* b, int n, float* resultats) noexcept
{
    // Two sums per row, so that eight independent chains of additions run side by side.
    Huit s[4][2] {};
    int i = 0;

    for (; i + 16 <= n; i += 16)
        for (int r = 0; r < 4; ++r)
        {
            Huit x0, x1, y0, y1;
            charger (x0, a[r] + i);
            charger (x1, a[r] + i + 8);
            charger (y0, b[r] + i);
            charger (y1, b[r] + i + 8);
            s[r][0] += x0 * y0;
            s[r][1] += x1 * y1;
        }

    for (; i + 8 <= n; i += 8)
        for (int r = 0; r < 4; ++r)
        {
            Huit x, y;
            charger (x, a[r] + i);
            charger (y, b[r] + i);
            s[r][0] += x * y;
        }

    // Lane sums of the four rows at once: add neighbouring lanes, then neighbouring pairs, each
    // step folding two rows' partial sums into one vector; the halves come last. (Results go
    // through references: vectors this wide are not returned by value in the portable version.)
    const auto paires = [] (Huit& r, const Huit& x, const Huit& y) {
        r = __builtin_shufflevector (x, y, 0, 8, 2, 10, 4, 12, 6, 14) + __builtin_shufflevector (x, y, 1, 9, 3, 11, 5, 13, 7, 15);
    };
    Huit p01, p23;
    paires (p01, s[0][0] + s[0][1], s[1][0] + s[1][1]);
    paires (p23, s[2][0] + s[2][1], s[3][0] + s[3][1]);
    const Huit quartets = __builtin_shufflevector (p01, p23, 0, 1, 8, 9, 4, 5, 12, 13)
                        + __builtin_shufflevector (p01, p23, 2, 3, 10, 11, 6, 7, 14, 15);

    for (int r = 0; r < 4; ++r)
    {
        float total = quartets[r] + quartets[r + 4];
        for (int k = i; k < n; ++k)
            total += a[r][k] * b[r][k];
        resultats[r] = total;
    }
}
