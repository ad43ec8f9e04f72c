// The judge of loudness normalisers reads signals whose true peak and loudness are known.
#include "hote/rapport/CreteIdeale.h"
#include "juge/Jugement.h"

#include "helpers/Decibels.h"
#include "helpers/LocaleVirgule.h"
#include "helpers/Tampons.h"
#include "helpers/Wav.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const double pi = std::acos (-1.0);

/** Judges the signal written as a 32-bit float WAV file. */
Jugement jugerSignal (const Signal& s, double taux)
{
    juce::TemporaryFile fichier (".wav");
    EXPECT_TRUE (ecrireWav (fichier.getFile(), tampon (s), taux));
    Jugement j;
    const auto r = juger (fichier.getFile(), j);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    return j;
}

Signal echelle (Signal s, double gain)
{
    for (auto& c : s)
        for (auto& x : c)
            x = (float) (x * gain);
    return s;
}

/** A lone full-band peak of amplitude 1 at `centre` (in samples): the sharpest peak a sampled
    signal can hold. */
Signal impulsionSinc (double taux, double duree, double centre)
{
    Signal s (2, std::vector<float> ((size_t) std::lround (taux * duree)));
    for (auto& c : s)
        for (size_t i = 0; i < c.size(); ++i)
        {
            const double t = pi * ((double) i - centre);
            c[i] = (float) (t == 0.0 ? 1.0 : std::sin (t) / t);
        }
    return s;
}

struct CasCrete
{
    const char* nom;
    Signal signal;
    double taux;
    double attenduDb;
};

void PrintTo (const CasCrete& c, std::ostream* os) { *os << c.nom; }

class CreteConnue : public ::testing::TestWithParam<CasCrete>
{};

std::vector<CasCrete> casCrete()
{
    const double sinusDb = -6.0; // loud enough that the clicks' ringing (from 0.1 s away) stays under 0.002 dB
    Signal avecClics = signaux::sinus (44100.0, 1.0, 2, 997.0, std::pow (10.0, sinusDb / 20.0));
    for (auto& c : avecClics)
        c[100] = c[c.size() - 100] = 1.0f;
    return {
        { "quarter_rate_sine_between_samples", signaux::sinusEntreEchantillons (48000.0, 1.0, 2), 48000.0, 0.0 },
        { "same_sine_at_half_amplitude", echelle (signaux::sinusEntreEchantillons (48000.0, 1.0, 2), 0.5), 48000.0, dB (0.5) },
        // Ten seconds cross a dozen segments: the ringing of their ends would show on its crests.
        { "full_scale_997_hz_over_ten_seconds", signaux::sinus (44100.0, 10.0, 2, 997.0, 1.0), 44100.0, 0.0 },
        // Halfway between the points of a 16-, 4- and 2-point grid.
        { "lone_peak_a_32nd_past_a_sample", impulsionSinc (48000.0, 1.0, 24000.0 + 1.0 / 32.0), 48000.0, 0.0 },
        { "lone_peak_an_8th_past_a_sample", impulsionSinc (48000.0, 1.0, 24000.0 + 1.0 / 8.0), 48000.0, 0.0 },
        { "lone_peak_a_quarter_past_a_sample", impulsionSinc (48000.0, 1.0, 24000.0 + 1.0 / 4.0), 48000.0, 0.0 },
        { "clicks_within_the_edges_left_out", avecClics, 44100.0, sinusDb },
    };
}

TEST_P (CreteConnue, IdealTruePeakWithinAHundredthOfADecibel)
{
    const auto& cas = GetParam();
    const auto j = jugerSignal (cas.signal, cas.taux);
    EXPECT_NEAR (j.creteDb, cas.attenduDb, 0.01) << cas.nom << ": expected " << cas.attenduDb << " dBTP, got " << j.creteDb;
}

INSTANTIATE_TEST_SUITE_P (Juge, CreteConnue, ::testing::ValuesIn (casCrete()),
                          [] (const auto& info) { return std::string (info.param.nom); });

TEST (Juge, SegmentsReadAsTheWholeFileReconstructedAtOnce)
{
    // A dense program, full band, across several segments, against one transform of the whole.
    const double taux = 44100.0;
    Signal s = signaux::programmeDense (taux, 3.0, 1);
    const auto segmente = jugerSignal (s, taux);

    const int n = (int) s[0].size();
    const int avant = 65536;
    hote::ReconstructionIdeale entiere (262144, 16);
    std::vector<float> entier ((size_t) entiere.longueur(), 0.0f);
    std::copy (s[0].begin(), s[0].end(), entier.begin() + avant);
    const int bord = (int) std::lround (0.1 * taux);
    const double attenduDb = dB (entiere.crete (entier.data(), avant + bord, avant + n - bord));
    EXPECT_NEAR (segmente.creteDb, attenduDb, 0.01) << "expected " << attenduDb << " dBTP, got " << segmente.creteDb;
}

TEST (Juge, LonePeaksOnEitherSideOfEverySeamAreRead)
{
    // Segments' middles meet at every seam: a peak halfway through the last sample of one or
    // the first of the next is read (nearer the seam, the other's points would still find it).
    const double taux = 44100.0;
    const auto bord = std::lround (bordJugeSecondes * taux);
    for (int seam = 1; seam <= 3; ++seam)
        for (const double cote : { -0.5, 0.5 })
        {
            const double centre = (double) (bord + seam * milieuSegmentJuge) + cote + 1.0 / 32.0;
            const auto j = jugerSignal (impulsionSinc (taux, 2.5, centre), taux);
            EXPECT_NEAR (j.creteDb, 0.0, 0.01) << "peak at sample " << centre << ": expected 0 dBTP, got " << j.creteDb;
        }
}

TEST (Juge, IntegratedLoudnessOfAStereoSine)
{
    // A 997 Hz sine at -23 dBFS in both channels reads -23 LUFS (the EBU's first meter check).
    const auto j = jugerSignal (signaux::sinus (48000.0, 5.0, 2, 997.0, std::pow (10.0, -23.0 / 20.0)), 48000.0);
    EXPECT_NEAR (j.sonie, -23.0, 0.05) << "expected -23 LUFS, got " << j.sonie;
}

TEST (Juge, SilenceReadsMinusInfinityNotANumber)
{
    const auto j = jugerSignal (Signal (2, std::vector<float> (48000, 0.0f)), 48000.0);
    EXPECT_TRUE (std::isinf (j.creteDb) && j.creteDb < 0.0) << "expected -inf dBTP, got " << j.creteDb;
    EXPECT_TRUE (std::isinf (j.sonie) && j.sonie < 0.0) << "expected -inf LUFS, got " << j.sonie;
    EXPECT_EQ (ligneJugement ("x.wav", j), "x.wav\t-inf\t-inf");
}

TEST (Juge, LineIsTheSameUnderACommaLocale)
{
    LocaleVirgule virgule;
    Jugement j;
    j.creteDb = -1.0625;
    j.sonie = -14.25;
    EXPECT_EQ (ligneJugement ("a b.wav", j), "a b.wav\t-1.062\t-14.250");
}

TEST (Juge, UnreadableFilesFailWithTheirCause)
{
    juce::TemporaryFile texte (".wav"), court (".wav"), nan (".wav");
    texte.getFile().replaceWithText ("not audio");
    ecrireWav (court.getFile(), tampon (signaux::sinus (48000.0, 0.2, 2, 997.0, 0.5)), 48000.0);
    auto avecNan = tampon (signaux::sinus (48000.0, 1.0, 2, 997.0, 0.5));
    avecNan.setSample (1, 30000, std::numeric_limits<float>::quiet_NaN());
    ecrireWav (nan.getFile(), avecNan, 48000.0);

    const struct
    {
        juce::File fichier;
        const char* cause;
    } cas[] = {
        { juce::File::getCurrentWorkingDirectory().getChildFile ("absent.wav"), "no such file" },
        { texte.getFile(), "not a readable audio file" },
        { court.getFile(), "shorter than its two 0.1 s edges" },
        { nan.getFile(), "non-finite sample at 30000" },
    };
    for (const auto& c : cas)
    {
        Jugement j;
        const auto r = juger (c.fichier, j);
        EXPECT_TRUE (r.failed() && r.getErrorMessage().contains (c.cause))
            << "expected \"" << c.cause << "\", got \"" << r.getErrorMessage() << "\"";
    }
}
}
