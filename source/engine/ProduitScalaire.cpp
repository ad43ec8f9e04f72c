#include "engine/ProduitScalaire.h"
#include "engine/VersionsProcesseur.h"

#include <cstring>

namespace
{
// Eight lanes: AVX registers in the AVX version, pairs of SSE registers elsewhere.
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
void huitProduitsScalaires (const float* lignes, int pas, const float* h, int n, float* resultats) noexcept
{
    Huit s[8] {};
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        Huit x;
        charger (x, h + i);

        for (int r = 0; r < 8; ++r)
        {
            Huit t;
            charger (t, lignes + r * pas + i);
            s[r] += t * x;
        }
    }

    // Lane sums of the eight rows at once: add neighbouring lanes, then neighbouring pairs,
    // then halves, each step folding two rows' partial sums into one vector. (Results go
    // through references: vectors this wide are not returned by value in the portable version.)
    const auto paires = [] (Huit& r, const Huit& a, const Huit& b) {
        r = __builtin_shufflevector (a, b, 0, 8, 2, 10, 4, 12, 6, 14) + __builtin_shufflevector (a, b, 1, 9, 3, 11, 5, 13, 7, 15);
    };
    const auto quartets = [] (Huit& r, const Huit& a, const Huit& b) {
        r = __builtin_shufflevector (a, b, 0, 1, 8, 9, 4, 5, 12, 13) + __builtin_shufflevector (a, b, 2, 3, 10, 11, 6, 7, 14, 15);
    };
    Huit p01, p23, p45, p67, premiers, derniers;
    paires (p01, s[0], s[1]);
    paires (p23, s[2], s[3]);
    paires (p45, s[4], s[5]);
    paires (p67, s[6], s[7]);
    quartets (premiers, p01, p23);
    quartets (derniers, p45, p67);
    const Huit totaux = __builtin_shufflevector (premiers, derniers, 0, 1, 2, 3, 8, 9, 10, 11)
                      + __builtin_shufflevector (premiers, derniers, 4, 5, 6, 7, 12, 13, 14, 15);

    for (int r = 0; r < 8; ++r)
    {
        float total = totaux[r];
        for (int k = i; k < n; ++k)
            total += lignes[r * pas + k] * h[k];
        resultats[r] = total;
    }
}
