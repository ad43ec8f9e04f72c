// The host's ideal-reconstruction true peak, read block by block, against one transform of the
// whole signal: the same figure whatever the blocks it is handed in, and its edges left out.
#include "hote/rapport/CreteIdeale.h"

#include "helpers/Decibels.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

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

TEST (CreteIdeale, CountsTheSamplesAtFullScaleAndTheIntervalsOverItBetweenSamplesUnderIt)
{
    // Stereo, both channels alike, over several segments: each count is twice one channel's.
    const double taux = 44100.0;
    const int n = 3 * 44100, bord = 4410;
    const auto stereo = [&] (const std::function<double (int)>& x) {
        Signal s (2, std::vector<float> ((size_t) n));
        for (int i = 0; i < n; ++i)
            s[0][(size_t) i] = s[1][(size_t) i] = (float) x (i);
        return s;
    };
    const auto auDela = [&] (const Signal& s) {
        long long k = 0;
        for (int i = bord; i < n - bord; ++i)
            k += std::abs (s[0][(size_t) i]) >= 1.0f ? 2 : 0;
        return k;
    };
    // A sine at twice full scale clipped hard: its flat tops of samples at exactly 1.0 are
    // clips, and the reconstruction's ripple over them belongs to those clips, not between.
    const Signal ecrete = stereo ([&] (int i) { return std::clamp (2.0 * std::sin (2.0 * pi * 1000.0 * i / taux), -1.0, 1.0); });
    // fs/4 at 45 degrees: samples at 0.707 of its peak, 1.2, so none clips, and a crest or a
    // trough over 1.0 in every other interval (the others cross zero).
    const Signal quart = stereo ([] (int i) { return 1.2 * std::sin (pi * i / 2.0 + pi / 4.0); });
    // The same at 0 degrees and full scale: every other sample is a clip, every interval
    // touches one, and nothing is over between them.
    const Signal quartPlein = stereo ([] (int i) { return i % 2 == 0 ? 0.0 : (i % 4 == 1 ? 1.0 : -1.0); });
    const Signal silence (2, std::vector<float> ((size_t) n, 0.0f));
    // clang-format off
    const struct { const char* nom; const Signal& s; long long echantillons, inter; } cas[] = {
        { "a hard-clipped sine", ecrete, auDela (ecrete), 0 },
        { "fs/4 at 45 degrees under full scale", quart, 0, 2 * (n - 2 * bord) / 2 },
        { "fs/4 at 0 degrees at full scale", quartPlein, 2 * (n - 2 * bord) / 2, 0 },
        { "silence", silence, 0, 0 },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        hote::CreteIdeale crete (2, bord);
        for (int debut = 0; debut < n; debut += 777)
        {
            const float* canaux[] = { c.s[0].data() + debut, c.s[1].data() + debut };
            crete.ajouter (canaux, std::min (777, n - debut));
        }
        crete.finir();
        EXPECT_EQ (crete.getClipsEchantillons(), c.echantillons);
        EXPECT_EQ (crete.getClipsInterEchantillons(), c.inter);
    }
    EXPECT_GT (auDela (ecrete), 10000) << "the clipped sine clips";
}
}
