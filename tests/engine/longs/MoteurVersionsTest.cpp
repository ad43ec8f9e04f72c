// The three versions of the hot loops side by side in one process, on the same input: the
// portable one, which every x86-64 runs, is the reference. They may differ only where the v3
// and v4 filters fuse their multiply-adds, so by a few float roundings of the output.
#include "helpers/Traitement.h"
#include "helpers/Versions.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
struct VersionCase
{
    double rate;
    int channels;
    bool delta;
};

void PrintTo (const VersionCase& c, std::ostream* os) { *os << c.rate << " Hz, " << c.channels << " ch" << (c.delta ? ", delta" : ""); }

/** The signal through an engine prepared in `version`: dense noise over the limiter alone, then
    music-like material through the clipper and the limiter. */
Signal traiterEn (VersionProcesseur version, const VersionCase& c)
{
    Signal s = signaux::bruitBlanc (c.rate, 0.3, c.channels);
    const Signal programme = signaux::programmeDense (c.rate, 0.3, c.channels);
    for (size_t k = 0; k < s.size(); ++k)
        s[k].insert (s[k].end(), programme[k].begin(), programme[k].end());

    Moteur moteur;
    moteur.preparer (c.rate, tailleBlocHote, c.channels, version);
    EXPECT_EQ (moteur.getVersion(), version);
    Reglages limiteur = reglagesDe (6.0f, -1.0f, 100.0f, 50.0f), mixte = reglagesDe (12.0f, -1.0f, 40.0f, 50.0f);
    limiteur.delta = mixte.delta = c.delta;
    const size_t bascule = (size_t) (0.3 * c.rate) / tailleBlocHote * tailleBlocHote;
    for (size_t debut = 0; debut < s[0].size(); debut += tailleBlocHote)
        traiterBloc (moteur, s, debut, (int) std::min<size_t> (tailleBlocHote, s[0].size() - debut), debut < bascule ? limiteur : mixte);
    return s;
}

double plusGrandEcart (const Signal& a, const Signal& b)
{
    double ecart = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        for (size_t i = 0; i < a[k].size(); ++i)
            ecart = std::max (ecart, (double) std::abs (a[k][i] - b[k][i]));
    return ecart;
}
} // namespace

class MoteurVersions : public testing::TestWithParam<VersionCase>
{
};

TEST_P (MoteurVersions, v3AndV4StayWithinAFewRoundingsOfThePortableVersion)
{
    // Measured: at most 2.98e-7, at 192 kHz (2.38e-7 at the other rates), for both versions.
    constexpr double borne = 3.6e-7;
    const auto& c = GetParam();
    const Signal portable = traiterEn (VersionProcesseur::portable, c);
    for (const auto version : { VersionProcesseur::v3, VersionProcesseur::v4 })
    {
        if (! tourneIci (version))
            continue;
        const double ecart = plusGrandEcart (traiterEn (version, c), portable);
        std::printf ("%s against x86-64: largest difference %.3g\n", nomVersion (version), ecart);
        EXPECT_LE (ecart, borne) << nomVersion (version);
    }
}

INSTANTIATE_TEST_SUITE_P (Moteur, MoteurVersions,
                          testing::Values (VersionCase { 44100.0, 2, false }, VersionCase { 48000.0, 2, true },
                                           VersionCase { 96000.0, 1, false }, VersionCase { 192000.0, 2, false }));
