// The host's ideal-reconstruction true peak, read block by block, against one transform of the
// whole signal: the same figure whatever the blocks it is handed in, and its edges left out.
#include "hote/rapport/CreteIdeale.h"

#include "helpers/Decibels.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace creteideale
{
constexpr double pi = 3.14159265358979323846;

/** The peak of the whole signal reconstructed at once, between its edges: silence around it,
    as the measure in segments assumes. */
double creteEntiere (const Signal& s, int bord)
{
    const int n = (int) s[0].size();
    const int avant = 65536;
    hote::ReconstructionIdeale entiere (524288, 16);
    double crete = 0.0;
    for (const auto& canal : s)
    {
        std::vector<float> x ((size_t) entiere.longueur(), 0.0f);
        std::copy (canal.begin(), canal.end(), x.begin() + avant);
        crete = std::max (crete, entiere.crete (x.data(), avant + bord, avant + n - bord));
    }
    return dB (crete);
}

double creteEnBlocs (const Signal& s, int bord, int bloc)
{
    const int n = (int) s[0].size();
    hote::CreteIdeale crete ((int) s.size(), bord);
    for (int debut = 0; debut < n; debut += bloc)
    {
        const float* canaux[] = { s[0].data() + debut, s[1].data() + debut };
        crete.ajouter (canaux, std::min (bloc, n - debut));
    }
    return crete.finirDb();
}

TEST (CreteIdeale, BlockByBlockReadsWhatTheWholeSignalReconstructedAtOnceDoes)
{
    // Dense full-band stereo over several segments, with a lone inter-sample peak just inside
    // the last edge, then one inside it: an edge left out must leave it out, and only it.
    const double taux = 44100.0;
    Signal s = signaux::programmeDense (taux, 4.0, 2);
    for (auto& canal : s)
        for (auto& x : canal)
            x *= 0.5f;
    const int n = (int) s[0].size();
    const auto impulsion = [&] (double centre) {
        for (int i = 0; i < n; ++i)
        {
            const double t = i - centre;
            s[1][(size_t) i] += (float) (std::abs (t) < 1e-9 ? 1.0 : std::sin (pi * t) / (pi * t)) * 0.8f;
        }
    };
    impulsion (n - 30000.5); // inside every edge below but the widest
    // clang-format off
    const struct { int bord, bloc; } cas[] = {
        { 0, n }, { 0, 1 << 16 }, { 0, 777 }, { 4410, 4096 }, { 4410, 65539 }, { 4410, 1 },
        { 40000, 4096 }, // an edge wider than a segment's margin
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (testing::Message() << "edge " << c.bord << ", blocks of " << c.bloc);
        const double attendu = creteEntiere (s, c.bord);
        EXPECT_NEAR (creteEnBlocs (s, c.bord, c.bloc), attendu, 0.01);
    }
    EXPECT_GT (creteEntiere (s, 4410), creteEntiere (s, 40000) + 1.0) << "the fixture's peak lies between the two edges";
}

TEST (CreteIdeale, SilenceAndASignalNoLongerThanItsEdgesHaveNoPeak)
{
    const Signal silence (2, std::vector<float> (100000, 0.0f));
    EXPECT_EQ (creteEnBlocs (silence, 0, 4096), -std::numeric_limits<double>::infinity());
    const Signal court = signaux::sinus (44100.0, 0.1, 2, 1000.0, 0.5);
    EXPECT_EQ (creteEnBlocs (court, (int) court[0].size() / 2, 512), -std::numeric_limits<double>::infinity());
}
}
