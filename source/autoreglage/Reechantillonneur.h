#pragma once

#include <cstdint>
#include <vector>

namespace mirelda::autoreglage
{
/** Rational resampler by L / M (polyphase, 64 taps per phase, Kaiser-windowed sinc), so that the
    loudness meter can analyse any common rate with the filters of its nearest standard rate.
    Output m sits exactly at input position m × M / L: no delay is added. */
class Reechantillonneur
{
public:
    static constexpr int nbPrises = 64;

    /** haut = L (1 to 1024), bas = M (1 to 1024). */
    Reechantillonneur (int haut, int bas);

    /** Feeds n input samples and appends to sortie every output they complete. Outputs that would
        need input past the end are held back until more input arrives. */
    void traiter (const float* entree, int n, std::vector<float>& sortie);

private:
    int haut, bas;
    std::vector<double> coefficients; // haut phases × nbPrises, each phase summing to 1
    // The last nbPrises − 1 inputs (zeros before the first), then during traiter the new ones
    // after them: kept from call to call, so that a stream fed in small pieces allocates nothing.
    std::vector<float> fenetre;
    int64_t nbEntrees = 0;       // inputs received so far
    int64_t prochaineSortie = 0; // index m of the next output to produce
};
}
