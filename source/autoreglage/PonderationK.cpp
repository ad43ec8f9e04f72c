#include "autoreglage/PonderationK.h"

#include <cmath>

namespace mirelda::autoreglage
{
namespace
{
Biquad etageShelf (double taux)
{
    const double K = std::tan (5284.078578647628 / taux);   // π × 1681.974450955533 Hz / rate
    const double Vh = std::pow (10.0, 0.19999219269866736); // +3.999843853973347 dB
    const double Vb = std::pow (Vh, 0.4996667741545416);
    const double Q = 0.7071752369554196;
    const double a0 = 1.0 + K / Q + K * K;
    return { (Vh + Vb * K / Q + K * K) / a0,
             2.0 * (K * K - Vh) / a0,
             (Vh - Vb * K / Q + K * K) / a0,
             2.0 * (K * K - 1.0) / a0,
             (1.0 - K / Q + K * K) / a0 };
}

Biquad etagePasseHaut (double taux)
{
    const double K = std::tan (119.8061151453059 / taux); // π × 38.13547087602444 Hz / rate
    const double Q = 0.5003270373238773;
    const double a0 = 1.0 + K / Q + K * K;
    return { 1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0 };
}
}

PonderationK concevoirPonderationK (double taux)
{
    if (std::abs (taux - 48000.0) < 0.5)
        return { { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
                 { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } };
    return { etageShelf (taux), etagePasseHaut (taux) };
}

float FiltreK::Etage::filtrer (float x) noexcept
{
    const double entree = x;
    const float sortie = (float) (c.b0 * entree + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2);
    x2 = x1;
    x1 = entree;
    y2 = y1;
    y1 = sortie;
    return sortie;
}

FiltreK::FiltreK (const PonderationK& filtre) : premier { filtre.etage1 }, second { filtre.etage2 }
{
}

void FiltreK::traiter (const float* entree, float* sortie, int n) noexcept
{
    // Both stages in one pass: each stage's recursion waits on its own previous output only, so
    // the two run side by side instead of one after the other. The states stay in locals during
    // the loop, where the compiler keeps them in registers.
    Etage a = premier, b = second;
    for (int i = 0; i < n; ++i)
        sortie[i] = b.filtrer (a.filtrer (entree[i]));
    premier = a;
    second = b;
}
}
