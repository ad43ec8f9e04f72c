// The rate a render is delivered at (--rate: the input converted before the plug-in, in the host's
// one reading of it) and the rule its loudness is measured by (--dual-mono).
#include "Fichiers.h"
#include "helpers/CreteIdeale.h"
#include "helpers/Decibels.h"
#include "helpers/Ebur128.h"
#include "hote/fichiers/ConversionTaux.h"
#include "hote/fichiers/Lecture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Debian's own free music (asc-music): dense, loud, limited already.
const char* const musique = "/usr/share/games/asc/music/machine_wars.mp3";

/** `secondes` of the track from its 100th, at `taux` and in `canaux`, as 24-bit WAV made by the
    ffmpeg CLI: faded in and out over 50 ms and framed by 200 ms of silence, so that the ideal
    reconstruction's period joins silence to silence. */
void extrait (const juce::File& sortie, int taux, int canaux, double secondes)
{
    const auto filtre = "afade=t=in:d=0.05,afade=t=out:st=" + juce::String (secondes - 0.05) + ":d=0.05,adelay=200:all=1,apad=pad_dur=0.2";
    juce::String texte;
    ASSERT_EQ (executer ({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-ss", "100", "-t", juce::String (secondes), "-i", musique, "-af",
                           filtre, "-ar", juce::String (taux), "-ac", juce::String (canaux), "-c:a", "pcm_s24le", sortie.getFullPathName() },
                         texte),
               0)
        << texte;
}

/** A 1 kHz tone under a Gaussian of 4 ms centred at t0 s, peak 0.5: narrow in time, so that a
    cross-correlation finds its lag to the sample, and narrow in band, so that every rate here
    holds it whole and its samples at any rate are known exactly. */
double salve (double t, double t0)
{
    const double u = (t - t0) / 0.004;
    return 0.5 * std::exp (-u * u) * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (t - t0));
}

constexpr double centres[2] = { 0.4, 0.9 }; // each channel's burst, apart so that a swap shows

/** Every sample of one pass of `lecture`, read in blocks of `bloc`. */
std::vector<std::vector<float>> passe (hote::Lecture& lecture, int bloc)
{
    const int canaux = lecture.getNbCanaux();
    std::vector<std::vector<float>> tout ((size_t) canaux);
    juce::AudioBuffer<float> tampon (canaux, bloc);
    lecture.rembobiner();
    for (int n; (n = lecture.lire (tampon.getArrayOfWritePointers(), bloc)) > 0;)
        for (int c = 0; c < canaux; ++c)
            tout[(size_t) c].insert (tout[(size_t) c].end(), tampon.getReadPointer (c), tampon.getReadPointer (c) + n);
    return tout;
}

/** The lag, in samples within ±maxi, at which `x` best matches the burst centred at t0 at `taux`. */
int decalage (const std::vector<float>& x, double taux, double t0, int maxi)
{
    int meilleur = 0;
    double plus = -1.0;
    for (int d = -maxi; d <= maxi; ++d)
    {
        double somme = 0.0;
        for (int i = 0; i < (int) x.size(); ++i)
            somme += x[(size_t) i] * salve ((i - d) / taux, t0);
        if (somme > plus)
        {
            plus = somme;
            meilleur = d;
        }
    }
    return meilleur;
}

/** libebur128's integrated loudness of a mono signal with its channel counted twice. */
double sonieDoubleMono (const juce::AudioBuffer<float>& signal, double taux)
{
    auto* etat = ebur128_init (1, (unsigned long) std::lround (taux), EBUR128_MODE_I);
    ebur128_set_channel (etat, 0, EBUR128_DUAL_MONO);
    ebur128_add_frames_float (etat, signal.getReadPointer (0), (size_t) signal.getNumSamples());
    double sonie = 0.0;
    ebur128_loudness_global (etat, &sonie);
    ebur128_destroy (&etat);
    return sonie;
}

juce::var lireRapport (const juce::File& f) { return juce::JSON::parse (f.loadFileAsString()); }
}

// Converted as the host reads it, a signal has the exact length of the rate ratio, lines up with
// the signal itself at the new rate (lag 0, each channel its own), is that signal to far under
// a 24-bit LSB, and every pass reads the same samples, whatever blocks it is read in.
TEST (Taux, aConvertedReadingHasTheRatiosLengthLagZeroAndTheSameSamplesEveryPass)
{
    struct Cas
    {
        int de, vers;
    };
    const Cas cas[] = { { 96000, 44100 }, { 44100, 48000 }, { 48000, 96000 }, { 44100, 8000 }, { 44100, 44100 } };
    Dossier d;
    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.de) + " Hz to " + juce::String (c.vers) + " Hz");
        const int longueur = (int) std::lround (1.3 * c.de) + 17; // a length no ratio divides
        juce::AudioBuffer<float> signal (2, longueur);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < longueur; ++i)
                signal.setSample (k, i, (float) salve (i / (double) c.de, centres[k]));
        ASSERT_TRUE (ecrireWav (d ("salve.wav"), signal, c.de));

        hote::Lecture lecture;
        ASSERT_TRUE (lecture.ouvrir (d ("salve.wav"), c.vers).wasOk());
        EXPECT_EQ (lecture.getTaux(), (double) c.vers);
        EXPECT_EQ (lecture.getTauxFichier(), (double) c.de);
        const auto premiere = passe (lecture, 1000);
        const double exacte = (double) longueur * c.vers / c.de;
        ASSERT_EQ ((juce::int64) premiere[0].size(), hote::longueurConvertie (longueur, c.de, c.vers));
        EXPECT_LE (std::abs ((double) premiere[0].size() - exacte), 0.5) << "samples, of " << exacte;
        EXPECT_EQ (lecture.compter(), (juce::int64) premiere[0].size());

        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ (decalage (premiere[(size_t) k], c.vers, centres[k], 10), 0) << "channel " << k;
            double ecart = 0.0;
            for (size_t i = 0; i < premiere[(size_t) k].size(); ++i)
                ecart = std::max (ecart, std::abs (premiere[(size_t) k][i] - salve ((double) i / c.vers, centres[k])));
            std::cout << "[ measured ] " << c.de << " to " << c.vers << " Hz, channel " << k << ": largest error " << dB (ecart / 0.5)
                      << " dB under the peak\n";
            EXPECT_LT (dB (ecart / 0.5), -120.0) << "channel " << k;
        }

        // A pass left halfway, as Auto leaves one once it has heard enough, starts the next afresh.
        juce::AudioBuffer<float> moitie (2, (int) premiere[0].size() / 2);
        lecture.rembobiner();
        ASSERT_EQ (lecture.lire (moitie.getArrayOfWritePointers(), moitie.getNumSamples()), moitie.getNumSamples());
        for (int bloc : { 4096, 1, 777 })
        {
            EXPECT_TRUE (passe (lecture, bloc) == premiere) << "a pass in blocks of " << bloc << " reads other samples";
            EXPECT_TRUE (lecture.getEchec().wasOk()) << lecture.getEchec().getErrorMessage();
        }
    }
}

// Dense music pushed 4 to 5 dB into the limiter, delivered at 44.1 kHz, from 96 kHz through
// --rate or at its own rate, to 16 and 24 bits: the ceiling holds by the ideal reconstruction of
// what was written, the loudness is on target by libebur128, the length is the ratio's, and the
// report gives both rates. (The same excerpt rendered at 96 kHz and converted afterwards reads
// -0.93 dBTP: the conversion must come before the limiter.)
TEST (Taux, denseMusicDeliveredAt44100HoldsTheCeilingAndItsTargetFrom96000AndFromItsOwnRate)
{
    struct Cas
    {
        int tauxEntree;
        bool convertir;
        int bits;
    };
    const Cas cas[] = { { 96000, true, 16 }, { 96000, true, 24 }, { 44100, false, 16 }, { 44100, false, 24 } };
    Dossier d;
    extrait (d ("m96.wav"), 96000, 2, 6.0);
    extrait (d ("m44.wav"), 44100, 2, 6.0);
    for (const auto& c : cas)
    {
        const auto nom = juce::String (c.tauxEntree) + " Hz" + (c.convertir ? " --rate 44100" : "") + ", " + juce::String (c.bits) + " bits";
        SCOPED_TRACE (nom);
        const auto entree = d (c.tauxEntree == 96000 ? "m96.wav" : "m44.wav");
        juce::StringArray mots { "render", entree.getFullPathName(), d ("sortie.wav").getFullPathName(),
                                 "--target", "-11", "--bits", juce::String (c.bits), "--report", d ("rapport.json").getFullPathName(), "--force" };
        if (c.convertir)
            mots.addArray ({ "--rate", "44100" });
        juce::String texte;
        ASSERT_EQ (lancerHote (mots, texte), 0) << texte;

        juce::AudioBuffer<float> sortie, source;
        double taux = 0.0, tauxSource = 0.0;
        ASSERT_TRUE (lireFichierAudio (d ("sortie.wav"), sortie, taux).wasOk());
        ASSERT_TRUE (lireFichierAudio (entree, source, tauxSource).wasOk());
        EXPECT_EQ (taux, 44100.0);
        EXPECT_EQ ((juce::int64) sortie.getNumSamples(), hote::longueurConvertie (source.getNumSamples(), c.tauxEntree, 44100));
        for (int k = 0; k < 2; ++k)
        {
            const double crete = creteIdealeDb (sortie.getReadPointer (k), sortie.getNumSamples());
            std::cout << "[ measured ] " << nom << ", channel " << k << ": " << crete << " dBTP\n";
            EXPECT_LE (crete, -1.0) << "channel " << k;
        }
        const double sonie = Ebur128 (sortie, taux, EBUR128_MODE_I).sonie();
        std::cout << "[ measured ] " << nom << ": " << sonie << " LUFS\n";
        EXPECT_NEAR (sonie, -11.0, 0.1) << "LUFS";

        const auto rapport = lireRapport (d ("rapport.json"));
        EXPECT_EQ ((int) rapport["sampleRate"], 44100);
        EXPECT_EQ ((int) rapport["inputSampleRate"], c.tauxEntree);
    }
}

// A mono file with --dual-mono reaches its target as two speakers play it (libebur128 counting
// its channel twice), so some 3 dB quieter than measured as one channel; the report says which
// rule it used and measures by it. A stereo file is measured as it is, flag or not.
TEST (Taux, dualMonoBringsAMonoFileToItsTargetAsTwoSpeakersPlayItAndLeavesStereoAlone)
{
    Dossier d;
    extrait (d ("mono.wav"), 44100, 1, 6.0);
    extrait (d ("stereo.wav"), 44100, 2, 4.0);
    constexpr double cible = -16.0;
    const auto rendre = [&] (const char* entree, const char* sortie, bool doubleMono, juce::var& rapport) {
        juce::StringArray mots { "render", d (entree).getFullPathName(), d (sortie).getFullPathName(), "--target", juce::String (cible),
                                 "--bits", "24", "--report", d ("rapport.json").getFullPathName(), "--force" };
        if (doubleMono)
            mots.add ("--dual-mono");
        juce::String texte;
        ASSERT_EQ (lancerHote (mots, texte), 0) << texte;
        rapport = lireRapport (d ("rapport.json"));
    };

    juce::var simple, double_;
    rendre ("mono.wav", "simple.wav", false, simple);
    rendre ("mono.wav", "double.wav", true, double_);
    juce::AudioBuffer<float> un, deux;
    double taux = 0.0;
    ASSERT_TRUE (lireFichierAudio (d ("simple.wav"), un, taux).wasOk());
    ASSERT_TRUE (lireFichierAudio (d ("double.wav"), deux, taux).wasOk());
    ASSERT_EQ (deux.getNumChannels(), 1);
    const double commeUn = Ebur128 (un, taux, EBUR128_MODE_I).sonie();
    const double commeDeux = sonieDoubleMono (deux, taux);
    const double deuxCommeUn = Ebur128 (deux, taux, EBUR128_MODE_I).sonie();
    std::cout << "[ measured ] mono: " << commeUn << " LUFS; dual mono: " << commeDeux << " LUFS as two speakers, " << deuxCommeUn
              << " LUFS as one\n";
    EXPECT_NEAR (commeUn, cible, 0.1) << "LUFS, measured as one channel without --dual-mono";
    EXPECT_NEAR (commeDeux, cible, 0.1) << "LUFS, measured as dual mono with --dual-mono";
    EXPECT_NEAR (commeUn - deuxCommeUn, 3.01, 0.2) << "dB quieter with --dual-mono";
    EXPECT_EQ (simple["loudnessRule"].toString(), "mono");
    EXPECT_EQ (double_["loudnessRule"].toString(), "dual mono");
    EXPECT_NEAR ((double) double_["output"]["integratedLufs"], cible, 0.1) << "the report's loudness, by its rule";
    EXPECT_NEAR ((double) double_["input"]["integratedLufs"] - (double) simple["input"]["integratedLufs"], 3.01, 0.02)
        << "the input measured as dual mono";
    EXPECT_NEAR ((double) double_["input"]["maxShortTermLufs"] - (double) simple["input"]["maxShortTermLufs"], 3.01, 0.02)
        << "the input's short-term loudness measured as dual mono";

    juce::var stereo, stereoDouble;
    rendre ("stereo.wav", "s1.wav", false, stereo);
    rendre ("stereo.wav", "s2.wav", true, stereoDouble);
    juce::MemoryBlock a, b;
    ASSERT_TRUE (d ("s1.wav").loadFileAsData (a) && d ("s2.wav").loadFileAsData (b));
    EXPECT_TRUE (a == b) << "--dual-mono changed a stereo render";
    EXPECT_EQ (stereoDouble["loudnessRule"].toString(), "stereo");
}

// A file that ends before its header says is converted as far as it goes, and its truncation is
// counted at the rate it is read at: where the converted audio ends (and of the converted length
// the header claims, where it tells one).
TEST (Taux, aFileCutShortIsConvertedAsFarAsItGoesItsTruncationCountedAtTheNewRate)
{
    Dossier d;
    constexpr int longueur = 96000;
    juce::AudioBuffer<float> signal (2, longueur);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < longueur; ++i)
            signal.setSample (k, i, (float) salve (i / 96000.0, centres[k] / 2.0));
    ASSERT_TRUE (ecrireWav (d ("entier.wav"), signal, 96000.0));
    juce::MemoryBlock octets;
    ASSERT_TRUE (d ("entier.wav").loadFileAsData (octets));
    ASSERT_TRUE (d ("coupe.wav").replaceWithData (octets.getData(), octets.getSize() * 6 / 10));

    hote::Lecture lecture;
    ASSERT_TRUE (lecture.ouvrir (d ("coupe.wav"), 44100).wasOk());
    const auto lu = passe (lecture, 4096);
    ASSERT_TRUE (lecture.getTroncature().has_value());
    const auto& t = *lecture.getTroncature();
    EXPECT_EQ (t.lus, (juce::int64) lu[0].size()) << "samples: where the converted audio ends";
    if (t.annonces) // a WAV's header tells FFmpeg no length it trusts; another's would be converted too
    {
        EXPECT_EQ (*t.annonces, hote::longueurConvertie (longueur, 96000, 44100)) << "samples the header claims, at 44.1 kHz";
    }
    EXPECT_EQ (decalage (lu[0], 44100.0, centres[0] / 2.0, 10), 0) << "what it holds still lines up";
}

// A batch's child takes the rate and the rule from its request, and an album's gain is chosen on
// the files as converted and measured by that rule: each file comes out as the same render alone.
TEST (Taux, aBatchAndAnAlbumConvertAndMeasureTheirFilesAsASingleRenderDoes)
{
    Dossier d;
    extrait (d ("mono.wav"), 96000, 1, 3.0);
    const auto options = juce::StringArray { "--target", "-16", "--bits", "16", "--rate", "44100", "--dual-mono" };
    juce::StringArray seul { "render", d ("mono.wav").getFullPathName(), d ("seul.wav").getFullPathName() };
    seul.addArray (options);
    juce::String texte;
    ASSERT_EQ (lancerHote (seul, texte), 0) << texte;
    for (const bool album : { false, true })
    {
        SCOPED_TRACE (album ? "album" : "batch");
        juce::StringArray lot { "render", d ("mono.wav").getFullPathName(), "-o", d ("lot").getFullPathName(), "--force" };
        lot.addArray (options);
        if (album)
            lot.add ("--album");
        ASSERT_EQ (lancerHote (lot, texte), 0) << texte;
        juce::MemoryBlock a, b;
        ASSERT_TRUE (d ("seul.wav").loadFileAsData (a) && d ("lot").getChildFile ("mono.wav").loadFileAsData (b));
        EXPECT_TRUE (a == b) << "the batch's file differs from the single render's";
    }
}

// A sample that is not finite reads as silence before the converter, whose filter would spread it
// over its whole length: the converted file is the one with a 0 there (in the burst, where a
// sample spread to silence would show).
TEST (Taux, aNonFiniteSampleIsSilenceBeforeTheConverter)
{
    Dossier d;
    juce::AudioBuffer<float> signal (1, 48000);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        signal.setSample (0, i, (float) salve (i / 48000.0, centres[0]));
    signal.setSample (0, 19250, 0.0f);
    signal.setSample (0, 19300, 0.0f);
    ASSERT_TRUE (ecrireWav (d ("zero.wav"), signal, 48000.0));
    signal.setSample (0, 19250, std::numeric_limits<float>::quiet_NaN());
    signal.setSample (0, 19300, std::numeric_limits<float>::infinity());
    ASSERT_TRUE (ecrireWav (d ("nan.wav"), signal, 48000.0));

    hote::Lecture propre, abime;
    ASSERT_TRUE (propre.ouvrir (d ("zero.wav"), 44100).wasOk());
    ASSERT_TRUE (abime.ouvrir (d ("nan.wav"), 44100).wasOk());
    const auto attendu = passe (propre, 4096), lu = passe (abime, 4096);
    for (float x : lu[0])
        ASSERT_TRUE (std::isfinite (x)) << "a non-finite sample came out of the converter";
    EXPECT_TRUE (lu == attendu);
}

// --rate outside the rates the host works at, or not a whole number of hertz, is refused before
// any work.
TEST (Taux, aRateTheHostDoesNotWorkAtIsRefusedBeforeAnyWork)
{
    Dossier d;
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), silence, 48000.0));
    for (const char* taux : { "7999", "384001", "44100.5", "0" })
    {
        juce::String texte;
        EXPECT_EQ (lancerHote ({ "render", d ("entree.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--rate", taux }, texte), 2)
            << taux;
        EXPECT_TRUE (texte.contains ("--rate needs a sample rate from 8000 to 384000")) << texte;
        EXPECT_FALSE (d ("sortie.wav").exists()) << taux;
    }
}
