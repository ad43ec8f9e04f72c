// The measurements of one signal that the host's reports hold, fed as a render streams.
#include "EnBlocs.h"
#include "helpers/Decibels.h"
#include "helpers/Tampons.h"
#include "hote/rapport/CourbesMoteur.h"
#include "hote/rapport/Releves.h"
#include "signaux/GenerateurSignal.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Feeds a whole signal in blocks of the sizes given in turn (repeated), the last one shorter.
hote::Releves mesurer (const Signal& s, double taux, std::vector<int> tailles, int nbColonnes = 16)
{
    return mesurerEnBlocs (tampon (s), taux, tailles, nbColonnes);
}
}

TEST (Releves, aSteadySineReadsItsKnownLoudnessAndPeaks)
{
    // A 0 dBFS sine at 997 Hz in one channel reads -3.01 LUFS; in two, 3.01 dB more.
    struct Cas
    {
        int nbCanaux;
        double taux, amplitude, lufs;
    };
    for (const auto& c : { Cas { 1, 48000.0, 1.0, -3.01 }, Cas { 2, 48000.0, 0.5, -6.02 }, Cas { 2, 44100.0, 0.1, -20.0 } })
    {
        const auto r = mesurer (signaux::sinus (c.taux, 10.0, c.nbCanaux, 997.0, c.amplitude), c.taux, { 4096 }).resultats();
        SCOPED_TRACE (testing::Message() << c.nbCanaux << " channel(s) at " << c.taux << " Hz, peak " << dB (c.amplitude) << " dBFS");
        // The histogram that bounds the memory counts blocks in 0.1 LU bins, read at their centres.
        EXPECT_NEAR (r.integree, c.lufs, 0.051) << "integrated, LUFS";
        EXPECT_NEAR (r.momentaneeMax, c.lufs, 0.05) << "largest momentary, LUFS";
        EXPECT_NEAR (r.courtTermeMax, c.lufs, 0.05) << "largest short-term, LUFS";
        EXPECT_NEAR (r.plage, 0.0, 0.1) << "loudness range of a steady tone, LU";
        EXPECT_NEAR (r.creteEchantillon, dB (c.amplitude), 0.01) << "sample peak, dBFS";
        EXPECT_NEAR (r.creteVraie, dB (c.amplitude), 0.05) << "true peak, dBTP";
    }
}

TEST (Releves, aPeakBetweenSamplesReadsThreeDecibelsOverTheSamples)
{
    // A full-scale sine at a quarter of the rate from 45°: samples at ±0.707, peaks at 1.
    const auto r = mesurer (signaux::sinusEntreEchantillons (48000.0, 2.0, 2), 48000.0, { 512 }).resultats();
    EXPECT_NEAR (r.creteEchantillon, -3.01, 0.01) << "sample peak, dBFS";
    EXPECT_NEAR (r.creteVraie - r.creteEchantillon, 3.01, 0.15) << "true peak over sample peak, dB";
}

TEST (Releves, blocksOfAnySizeGiveTheFiguresAndSeriesOfOneBlock)
{
    const auto programme = signaux::genererSignal (48000.0, 5.0);
    const auto s = signalDe (programme);

    const auto entier = mesurer (s, 48000.0, { programme.getNumSamples() }, 997);
    const auto morceaux = mesurer (s, 48000.0, { 1, 7, 4799, 4801, 13, 2048 }, 997);
    const auto a = entier.resultats(), b = morceaux.resultats();
    EXPECT_EQ (a.integree, b.integree);
    EXPECT_EQ (a.plage, b.plage);
    EXPECT_EQ (a.momentaneeMax, b.momentaneeMax);
    EXPECT_EQ (a.courtTermeMax, b.courtTermeMax);
    EXPECT_EQ (a.creteVraie, b.creteVraie);
    EXPECT_EQ (a.creteEchantillon, b.creteEchantillon);
    EXPECT_EQ (entier.enveloppe(), morceaux.enveloppe());
    EXPECT_EQ (entier.courtTerme(), morceaux.courtTerme());
    EXPECT_GT (a.integree, -30.0) << "the program is measured at all";
}

TEST (Releves, theSeriesFollowTheSignalColumnByColumn)
{
    // Two seconds of a stereo sine at -6.02 dBFS, then four of silence, in six one-second columns.
    auto s = signaux::sinus (48000.0, 2.0, 2, 997.0, 0.5);
    signaux::ajouterSilence (s, 4 * 48000);
    const auto releves = mesurer (s, 48000.0, { 1000 }, 6);
    const auto& enveloppe = releves.enveloppe();
    const auto& courtTerme = releves.courtTerme();
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR (enveloppe[(size_t) c], c < 2 ? 0.5 : 0.0, 1e-3) << "largest |sample| of column " << c;
    // At 2 s and 3 s the 3 s window holds two seconds of the sine: 10 log10 (2/3) below it.
    EXPECT_NEAR (courtTerme[1], -6.02 - 1.76, 0.05) << "short-term at 2 s, LUFS";
    EXPECT_NEAR (courtTerme[2], -6.02 - 1.76, 0.05) << "short-term at 3 s, LUFS";
    EXPECT_LT (courtTerme[5], -100.0) << "short-term over three seconds of silence, LUFS";

    // Columns of 50 ms: readings come every 100 ms, so one column in two has none.
    const auto fines = mesurer (signaux::sinus (48000.0, 1.0, 1, 997.0, 0.5), 48000.0, { 480 }, 20);
    EXPECT_EQ (fines.courtTerme()[0], -INFINITY) << "no reading in the first 50 ms";
    EXPECT_TRUE (std::isfinite (fines.courtTerme()[1])) << "the reading at 100 ms";
}

TEST (Releves, silenceAndNonFiniteSamplesMeasureAsNothing)
{
    Signal s ((size_t) 2, std::vector<float> (48000, 0.0f));
    s[0][100] = NAN;
    s[1][200] = INFINITY;
    const auto r = mesurer (s, 48000.0, { 512 }).resultats();
    for (const double v : { r.integree, r.momentaneeMax, r.courtTermeMax, r.creteVraie, r.creteEchantillon })
        EXPECT_EQ (v, -INFINITY);
}

TEST (CourbesMoteur, eachColumnHoldsTheDeepestReductionOfTheChunksInIt)
{
    hote::CourbesMoteur courbes (1000, 10);
    courbes.ajouter (-300, 320, 9.0f, 9.0f);  // the latency's lead: only its last 20 samples count
    courbes.ajouter (20, 230, 1.0f, 2.0f);    // columns 0 to 2
    courbes.ajouter (250, 10, 3.0f, NAN);     // within column 2
    courbes.ajouter (990, 500, 4.0f, 0.5f);   // the tail: only column 9
    courbes.ajouter (1000, 64, 99.0f, 99.0f); // wholly past the end
    const std::vector<float> clip { 9, 1, 3, 0, 0, 0, 0, 0, 0, 4 };
    const std::vector<float> limit { 9, 2, 2, 0, 0, 0, 0, 0, 0, 0.5f };
    EXPECT_EQ (courbes.clip(), clip);
    EXPECT_EQ (courbes.limit(), limit);
}
