// The quantiser that reduces the host's floats to the integers of a 16 or 24-bit file: its dither
// measured in long FFTs (FFTW), its rounding, its bounds and its determinism, and the integers
// the framework's writers put in the file. Whole renders through it: DitherRenduTest.cpp.
#include "Fichiers.h"
#include "commun/FichierAudio.h"
#include "helpers/Decibels.h"
#include "hote/fichiers/Dither.h"
#include "hote/fichiers/EcritureAudio.h"
#include "signaux/Signaux.h"

#include <fftw3.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using hote::ModeDither;
constexpr double pi = 3.14159265358979323846;

/** The power of each bin of a real signal's DFT (rectangular window: the tests' tones fall on
    bins), n / 2 + 1 of them. */
std::vector<double> puissances (const std::vector<double>& x)
{
    const int n = (int) x.size();
    std::vector<double> entree (x);
    auto* spectre = fftw_alloc_complex ((size_t) n / 2 + 1);
    auto plan = fftw_plan_dft_r2c_1d (n, entree.data(), spectre, FFTW_ESTIMATE);
    fftw_execute (plan);
    std::vector<double> p ((size_t) n / 2 + 1);
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = spectre[k][0] * spectre[k][0] + spectre[k][1] * spectre[k][1];
    fftw_destroy_plan (plan);
    fftw_free (spectre);
    return p;
}

/** The mean power of the error's spectrum between two frequencies, from Hann-windowed segments
    of 8192 samples averaged (Welch), in dB of an arbitrary but common reference. */
double niveauBandeDb (const std::vector<double>& erreur, double taux, double deHz, double aHz)
{
    constexpr int segment = 8192;
    std::vector<double> fenetre (segment), somme (segment / 2 + 1, 0.0);
    for (int i = 0; i < segment; ++i)
        fenetre[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * i / segment);
    for (size_t debut = 0; debut + segment <= erreur.size(); debut += segment / 2)
    {
        std::vector<double> morceau (segment);
        for (int i = 0; i < segment; ++i)
            morceau[(size_t) i] = erreur[debut + (size_t) i] * fenetre[(size_t) i];
        const auto p = puissances (morceau);
        for (size_t k = 0; k < p.size(); ++k)
            somme[k] += p[k];
    }
    double total = 0.0;
    int bins = 0;
    for (int k = (int) std::ceil (deHz * segment / taux); k <= (int) std::floor (aHz * segment / taux); ++k, ++bins)
        total += somme[(size_t) k];
    return 10.0 * std::log10 (total / bins);
}

/** One channel through a quantiser, in blocks of `bloc` samples. */
std::vector<std::int32_t> quantifier (const std::vector<float>& x, int bits, ModeDither mode, std::uint64_t graine, int bloc = 512,
                                      double taux = 44100.0)
{
    hote::Quantificateur q (bits, mode, 1, taux, graine);
    std::vector<std::int32_t> y (x.size());
    for (size_t debut = 0; debut < x.size(); debut += (size_t) bloc)
    {
        const float* entree = x.data() + debut;
        std::int32_t* sortie = y.data() + debut;
        q.quantifier (&entree, &sortie, (int) std::min<size_t> ((size_t) bloc, x.size() - debut));
    }
    return y;
}

/** quantised - float, in LSB, the float saturated at the integer range (the clipping's own
    error is not the quantiser's). */
std::vector<double> erreurLsb (const std::vector<float>& x, const std::vector<std::int32_t>& y, int bits)
{
    const double echelle = std::ldexp (1.0, bits - 1);
    std::vector<double> e (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        e[i] = (double) y[i] - std::clamp ((double) x[i] * echelle, -echelle, echelle - 1.0);
    return e;
}

}

// A −85 dBFS tone is under 2 LSB at 16 bits: rounded alone, its error is a function of the
// signal and shows as harmonics; dithered, it is noise.
TEST (Dither, lowToneAt16BitsHasNoHarmonicAndAnErrorUncorrelatedWithTheSignal)
{
    // 441 × 1024 samples at 44.1 kHz: 1 kHz and its harmonics fall on bins (every 10240th).
    constexpr double taux = 44100.0;
    constexpr int n = 441 * 1024;
    constexpr int binFondamental = 10240;
    const double amplitude = std::pow (10.0, -85.0 / 20.0);
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * 1000.0 * i / taux + 0.3));

    // A bin of pure noise stands 13 dB over the mean of its neighbours with probability e^-20.
    constexpr double emergenceMaxDb = 13.0;
    // The correlation of n independent values with a signal has a standard deviation of 1 / sqrt (n):
    // 0.0015 here. Five of them.
    const double correlationMax = 5.0 / std::sqrt ((double) n);

    struct Cas
    {
        ModeDither mode;
        bool propre; // no harmonic, error uncorrelated, fundamental at its level
    };
    for (const auto c : { Cas { ModeDither::tpdf, true }, Cas { ModeDither::aucun, false } })
    {
        const auto y = quantifier (x, 16, c.mode, 0x5eed);
        std::vector<double> yd (y.begin(), y.end());
        const auto p = puissances (yd);

        // A bin's amplitude, as a sine's, in dBFS.
        const auto niveauDb = [&] (int bin) { return dB (2.0 * std::sqrt (p[(size_t) bin]) / n / 32768.0); };
        double pireEmergenceDb = -std::numeric_limits<double>::infinity(), pireHarmoniqueDb = pireEmergenceDb;
        for (int h = 2; h <= 9; ++h)
        {
            const int bin = h * binFondamental;
            double voisins = 0.0;
            int compte = 0;
            for (int k = bin - 200; k <= bin + 200; ++k)
                if (std::abs (k - bin) > 2)
                {
                    voisins += p[(size_t) k];
                    ++compte;
                }
            const double emergenceDb = 10.0 * std::log10 (p[(size_t) bin] / std::max (1e-30, voisins / compte));
            pireEmergenceDb = std::max (pireEmergenceDb, emergenceDb);
            pireHarmoniqueDb = std::max (pireHarmoniqueDb, niveauDb (bin));
            if (c.propre)
            {
                EXPECT_LT (emergenceDb, emergenceMaxDb) << hote::nomDither (c.mode) << ": harmonic " << h << " stands " << emergenceDb
                                                        << " dB over the noise around it";
            }
        }
        const double fondamentalDb = niveauDb (binFondamental);

        const auto e = erreurLsb (x, y, 16);
        double se = 0.0, sx = 0.0, sxx = 0.0, see = 0.0, sxe = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double xi = x[(size_t) i];
            se += e[(size_t) i];
            sx += xi;
            sxx += xi * xi;
            see += e[(size_t) i] * e[(size_t) i];
            sxe += xi * e[(size_t) i];
        }
        const double correlation = (sxe - sx * se / n) / std::sqrt ((sxx - sx * sx / n) * (see - se * se / n));

        std::cout << "[ measured ] " << hote::nomDither (c.mode) << ": worst harmonic " << pireHarmoniqueDb << " dBFS, " << pireEmergenceDb << " dB over its noise, fundamental "
                  << fondamentalDb << " dBFS, correlation " << correlation << " (bound " << correlationMax << ")\n";
        if (c.propre)
        {
            EXPECT_NEAR (fondamentalDb, -85.0, 0.1) << hote::nomDither (c.mode);
            EXPECT_LT (std::abs (correlation), correlationMax) << hote::nomDither (c.mode);
        }
        else
        {
            // Rounding alone: what the dithered mode must not look like, or the test could not fail.
            EXPECT_GT (pireEmergenceDb, emergenceMaxDb + 20.0) << hote::nomDither (c.mode);
            EXPECT_GT (std::abs (correlation), correlationMax) << hote::nomDither (c.mode);
        }
    }
}

TEST (Dither, sameSeedGivesTheSameIntegersInAnyBlocksAndAnotherSeedOthers)
{
    const auto x = signaux::sinus (44100.0, 1.0, 1, 440.0, 0.001)[0];
    for (auto mode : { ModeDither::tpdf, ModeDither::faconne })
    {
        const auto reference = quantifier (x, 16, mode, 42, 512);
        for (int bloc : { 1, 100, 4096, (int) x.size() })
            EXPECT_EQ (quantifier (x, 16, mode, 42, bloc), reference) << hote::nomDither (mode) << ", blocks of " << bloc;

        const auto autre = quantifier (x, 16, mode, 43, 512);
        size_t differents = 0;
        for (size_t i = 0; i < x.size(); ++i)
            differents += autre[i] != reference[i];
        // At a fraction of an LSB from a tone of 33 LSB, two independent dithers give different
        // integers at well over a third of the samples.
        EXPECT_GT (differents, x.size() / 3) << hote::nomDither (mode) << ": another seed changes " << differents << " samples of "
                                             << x.size();
    }

    // Both channels of a stereo quantiser dither independently: the same samples on both come
    // out different.
    hote::Quantificateur q (16, ModeDither::tpdf, 2, 44100.0, 42);
    std::vector<std::int32_t> g (x.size()), d (x.size());
    const float* entrees[2] = { x.data(), x.data() };
    std::int32_t* sorties[2] = { g.data(), d.data() };
    q.quantifier (entrees, sorties, (int) x.size());
    EXPECT_NE (g, d);
}

TEST (Dither, seedFollowsEverySampleAndSettingButNotTheBlocks)
{
    const auto signal = signaux::bruitRose (44100.0, 0.5, 2);
    const auto graine = [] (const Signal& s, std::string_view reglages, int bloc) {
        hote::EmpreinteDither e;
        e.ajouter (reglages);
        e.ajouter (44100.0);
        for (size_t debut = 0; debut < s[0].size(); debut += (size_t) bloc)
        {
            const float* canaux[2] = { s[0].data() + debut, s[1].data() + debut };
            e.ajouter (canaux, 2, (int) std::min<size_t> ((size_t) bloc, s[0].size() - debut));
        }
        return e.graine();
    };
    const auto reference = graine (signal, "tpdf", 512);
    EXPECT_EQ (graine (signal, "tpdf", 777), reference) << "the blocks changed the seed";
    EXPECT_NE (graine (signal, "shaped", 512), reference) << "the settings left the seed unchanged";
    auto change = signal;
    change[1][12345] = std::nextafter (change[1][12345], 2.0f);
    EXPECT_NE (graine (change, "tpdf", 512), reference) << "one sample's last bit left the seed unchanged";
    auto echange = signal;
    std::swap (echange[0], echange[1]);
    EXPECT_NE (graine (echange, "tpdf", 512), reference) << "swapping the channels left the seed unchanged";
}

TEST (Dither, noneRoundsToTheNearestAndSaturates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Cas
    {
        int bits;
        float x;
        std::int32_t attendu;
    };
    const float lsb16 = 1.0f / 32768.0f, lsb24 = 1.0f / 8388608.0f;
    const Cas cas[] = {
        { 16, 0.0f, 0 },
        { 16, 0.49f * lsb16, 0 },
        { 16, 0.51f * lsb16, 1 },
        { 16, -0.49f * lsb16, 0 },
        { 16, -0.51f * lsb16, -1 },
        { 16, 0.5f * lsb16, 1 }, // halves away from zero: symmetric, no offset
        { 16, -0.5f * lsb16, -1 },
        { 16, 1000.49f * lsb16, 1000 },
        { 16, -1000.51f * lsb16, -1001 },
        { 16, 1.0f, 32767 },
        { 16, -1.0f, -32768 },
        { 16, 32766.6f * lsb16, 32767 },
        { 16, 1.5f, 32767 },
        { 16, -2.0f, -32768 },
        { 16, 3.0e38f, 32767 },
        { 16, nan, 0 },
        { 16, inf, 0 },
        { 16, -inf, 0 },
        { 24, 0.51f * lsb24, 1 },
        { 24, -0.51f * lsb24, -1 },
        { 24, 1.0f, 8388607 },
        { 24, -1.0f, -8388608 },
        { 24, 1.25f, 8388607 },
        { 32, 1.0f, 2147483647 },
        { 32, -1.0f, -2147483647 - 1 },
        { 32, 0.25f, 536870912 },
        { 32, nan, 0 },
    };
    for (const auto& c : cas)
        for (auto mode : { ModeDither::aucun, ModeDither::tpdf })
        {
            // At 32 bits every mode rounds.
            if (mode != ModeDither::aucun && c.bits != 32)
                continue;
            EXPECT_EQ (quantifier ({ c.x }, c.bits, mode, 1)[0], c.attendu)
                << c.x << " at " << c.bits << " bits, " << hote::nomDither (mode);
        }

    // A non-finite sample is 0 with dither too.
    for (auto mode : { ModeDither::tpdf, ModeDither::faconne })
        EXPECT_EQ (quantifier ({ 0.5f, nan, inf, -inf }, 16, mode, 7), (std::vector<std::int32_t> { quantifier ({ 0.5f }, 16, mode, 7)[0], 0, 0, 0 }))
            << hote::nomDither (mode);
}

// The shaped mode keeps its noise out of 1 to 4 kHz, where the ear is keenest, and puts it above
// 15 kHz, where it is dullest.
TEST (Dither, shapedNoiseIsLowerThanTpdfsInTheMidrangeAndHigherAtTheTop)
{
    constexpr double taux = 44100.0;
    const auto x = signaux::bruitRose (taux, 4.0, 1)[0];
    std::vector<float> bas (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        bas[i] = x[i] * 0.01f; // -40 dB: the quantiser's error, not the signal, is what is measured
    const auto tpdf = erreurLsb (bas, quantifier (bas, 16, ModeDither::tpdf, 3), 16);
    const auto faconne = erreurLsb (bas, quantifier (bas, 16, ModeDither::faconne, 3), 16);

    const double medianTpdf = niveauBandeDb (tpdf, taux, 1000.0, 4000.0), medianFaconne = niveauBandeDb (faconne, taux, 1000.0, 4000.0);
    const double hautTpdf = niveauBandeDb (tpdf, taux, 15000.0, 22000.0), hautFaconne = niveauBandeDb (faconne, taux, 15000.0, 22000.0);
    std::cout << "[ measured ] shaped against tpdf: " << medianFaconne - medianTpdf << " dB in 1-4 kHz, " << hautFaconne - hautTpdf
              << " dB in 15-22 kHz\n";
    // The filter's response: 16 to 27 dB under in 1-4 kHz, 8 to 19 dB over from 15 kHz.
    EXPECT_LT (medianFaconne - medianTpdf, -12.0);
    EXPECT_GT (hautFaconne - hautTpdf, 8.0);

    EXPECT_TRUE (hote::refusDither (ModeDither::faconne, 44100.0) == std::nullopt);
    for (double autre : { 48000.0, 88200.0, 96000.0 })
    {
        const auto refus = hote::refusDither (ModeDither::faconne, autre);
        ASSERT_TRUE (refus.has_value()) << autre;
        EXPECT_NE (refus->find ("44100 Hz only"), std::string::npos) << *refus;
        EXPECT_THROW (hote::Quantificateur (16, ModeDither::faconne, 1, autre, 0), std::invalid_argument);
        EXPECT_FALSE (hote::refusDither (ModeDither::tpdf, autre).has_value());
    }
}

// The error each mode adds stays under the bound a ceiling leaves room for, on the hardest
// material: full-scale square waves (the shaping filter's largest swings) and input far beyond
// full scale, whose clipped excess must not wind the filter up.
TEST (Dither, errorStaysUnderItsBoundOnFullScaleSquaresAndClippedInput)
{
    constexpr double taux = 44100.0;
    struct Cas
    {
        const char* nom;
        std::vector<float> x;
    };
    std::vector<Cas> cas;
    cas.push_back ({ "1 kHz full-scale square", signaux::carre (taux, 1.0, 1)[0] });
    std::vector<float> alterne (44100), ecrete (44100), apres (44100);
    for (size_t i = 0; i < alterne.size(); ++i)
    {
        alterne[i] = (i / 3) % 2 == 0 ? 1.0f : -1.0f; // a square at 7.35 kHz, near the filter's largest gain
        ecrete[i] = (float) (4.0 * std::sin (2.0 * pi * 100.0 * (double) i / taux));
        // Clipped for half a second, then at -60 dBFS, which must meet its bound at once.
        apres[i] = i < 22050 ? 8.0f : (float) (0.001 * std::sin (2.0 * pi * 1000.0 * (double) i / taux));
    }
    cas.push_back ({ "7.35 kHz full-scale square", alterne });
    cas.push_back ({ "sine at 4 times full scale", ecrete });
    cas.push_back ({ "half a second of clipping then a low tone", apres });
    cas.push_back ({ "pink noise at full scale", signaux::bruitRose (taux, 1.0, 1)[0] });

    for (int bits : { 16, 24 })
        for (auto mode : { ModeDither::aucun, ModeDither::tpdf, ModeDither::faconne })
        {
            double pireDuMode = 0.0;
            for (const auto& c : cas)
            {
                const auto e = erreurLsb (c.x, quantifier (c.x, bits, mode, 11), bits);
                double pire = 0.0;
                for (double v : e)
                    pire = std::max (pire, std::abs (v));
                pireDuMode = std::max (pireDuMode, pire);
                EXPECT_LE (pire, hote::erreurMaxLsb (mode, bits))
                    << c.nom << ", " << bits << " bits, " << hote::nomDither (mode) << ": the error reached " << pire << " LSB";
            }
            std::cout << "[ measured ] " << bits << " bits, " << hote::nomDither (mode) << ": largest error " << pireDuMode << " LSB of "
                      << hote::erreurMaxLsb (mode, bits) << " bound\n";
            // A bound far above what the material reaches would cost a ceiling room for nothing.
            EXPECT_GT (pireDuMode, 0.5 * hote::erreurMaxLsb (mode, bits)) << bits << " bits, " << hote::nomDither (mode);
        }
    EXPECT_NEAR (hote::erreurMax (ModeDither::tpdf, 16), 1.5 / 32768.0, 1e-15);
}

// The framework's writers put the quantiser's integers in the file as they are: read back, a
// file holds the very integers the quantiser gave, in every format and depth.
TEST (Dither, writersKeepTheQuantisersIntegers)
{
    Dossier d;
    const auto signal = signaux::bruitRose (44100.0, 0.2, 2);
    const int n = (int) signal[0].size();
    for (const char* nom : { "sortie.wav", "sortie.aiff", "sortie.flac" })
        for (int bits : { 16, 24 })
        {
            const auto fichier = d (nom);
            ASSERT_TRUE (hote::ecrireAudio (fichier, 44100.0, 2, { bits, std::nullopt, {}, {} }, [&] (hote::Encodeur& encodeur) {
                             // Buffers for fewer samples than a call gives: they grow.
                             hote::EcritureEchantillons ecriture (encodeur, ModeDither::tpdf, 44100.0, 99, 2, 300);
                             for (int debut = 0; debut < n; debut += 1000)
                             {
                                 const float* canaux[2] = { signal[0].data() + debut, signal[1].data() + debut };
                                 if (! ecriture.ecrire (canaux, std::min (1000, n - debut)))
                                     return juce::Result::fail ("write");
                             }
                             return juce::Result::ok();
                         }).wasOk());

            hote::Quantificateur q (bits, ModeDither::tpdf, 2, 44100.0, 99);
            std::vector<std::int32_t> attendus[2] = { std::vector<std::int32_t> ((size_t) n), std::vector<std::int32_t> ((size_t) n) };
            const float* entrees[2] = { signal[0].data(), signal[1].data() };
            std::int32_t* sorties[2] = { attendus[0].data(), attendus[1].data() };
            q.quantifier (entrees, sorties, n);

            std::unique_ptr<juce::AudioFormatReader> lecteur;
            ASSERT_TRUE (outils::ouvrirFichierAudio (fichier, lecteur).wasOk()) << nom;
            EXPECT_EQ ((int) lecteur->bitsPerSample, bits) << nom;
            std::vector<int> lus[2] = { std::vector<int> ((size_t) n), std::vector<int> ((size_t) n) };
            int* destinations[3] = { lus[0].data(), lus[1].data(), nullptr };
            ASSERT_TRUE (lecteur->read (destinations, 2, 0, n, false));
            int differents = 0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    differents += (lus[c][(size_t) i] >> (32 - bits)) != attendus[c][(size_t) i];
            EXPECT_EQ (differents, 0) << nom << " at " << bits << " bits";
        }
}
