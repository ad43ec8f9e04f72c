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
