// Renders to 16 and 24-bit files through the built module: their ceiling by the ideal
// reconstruction, their error against the float render, their determinism and their seed, and
// what the host refuses (the quantiser itself: DitherTest.cpp).
#include "Fichiers.h"
#include "helpers/CreteIdeale.h"
#include "helpers/Decibels.h"
#include "helpers/Tampons.h"
#include "hote/fichiers/Dither.h"
#include "hote/hebergement/Passage.h"
#include "signaux/Signaux.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using hote::ModeDither;
}

// Loud dense material limited at -1 dBTP keeps its ceiling once dithered, by the ideal
// reconstruction, at both depths; the same render twice gives the same bytes.
TEST (DitherRendu, integerRendersHoldTheCeilingAndRepeatBitForBit)
{
    Dossier d;
    constexpr double taux = 44100.0;
    auto signal = signaux::programmeDense (taux, 3.0, 2);
    // Silence at both ends, so that the reconstruction's period joins silence to silence.
    Signal entree (2);
    for (int c = 0; c < 2; ++c)
    {
        entree[(size_t) c].assign (8820, 0.0f);
        entree[(size_t) c].insert (entree[(size_t) c].end(), signal[(size_t) c].begin(), signal[(size_t) c].end());
    }
    signaux::ajouterSilence (entree, 8820);
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), tampon (entree), taux));

    for (int bits : { 16, 24 })
        for (auto mode : { ModeDither::tpdf, ModeDither::faconne })
        {
            juce::MemoryBlock octets[2];
            for (auto& o : octets)
            {
                hote::OptionsPassage options;
                options.bits = bits;
                options.dither = mode;
                options.reglages = { { "entree", 12.0f }, { "plafond", -1.0f } };
                ASSERT_TRUE (hote::passerDansLeModule (moduleConstruit(), d ("entree.wav"), d ("sortie.wav"), options).wasOk());
                ASSERT_TRUE (d ("sortie.wav").loadFileAsData (o));
            }
            EXPECT_TRUE (octets[0] == octets[1]) << bits << " bits, " << hote::nomDither (mode) << ": two renders differ";

            juce::AudioBuffer<float> sortie;
            double tauxLu = 0.0;
            ASSERT_TRUE (lireFichierAudio (d ("sortie.wav"), sortie, tauxLu).wasOk());
            for (int c = 0; c < 2; ++c)
            {
                const double crete = creteIdealeDb (sortie.getReadPointer (c), sortie.getNumSamples());
                std::cout << "[ measured ] " << bits << " bits, " << hote::nomDither (mode) << ", channel " << c << ": " << crete << " dBTP\n";
                EXPECT_LE (crete, -1.0) << bits << " bits, " << hote::nomDither (mode) << ", channel " << c;
            }
        }
}

// An integer render is its float render lowered by the quantiser's bound under the ceiling, then
// dithered: against it, the file's error is TPDF's, centred, uncorrelated with the signal and
// within 1.5 LSB. Truncation would show as an offset of half an LSB, a render without the
// margin as an error that follows the signal.
TEST (DitherRendu, integerRenderIsTheFloatRenderLoweredUnderTheCeilingAndDithered)
{
    Dossier d;
    constexpr double taux = 44100.0;
    const auto sinus = signaux::sinus (taux, 1.0, 2, 997.0, 0.1);
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), tampon (sinus), taux));

    const auto rendre = [&] (int bits, juce::AudioBuffer<float>& sortie) {
        hote::OptionsPassage options;
        options.bits = bits;
        options.reglages = { { "plafond", -1.0f } };
        ASSERT_TRUE (hote::passerDansLeModule (moduleConstruit(), d ("entree.wav"), d ("sortie.wav"), options).wasOk());
        double tauxLu = 0.0;
        ASSERT_TRUE (lireFichierAudio (d ("sortie.wav"), sortie, tauxLu).wasOk());
    };
    juce::AudioBuffer<float> flottant;
    rendre (32, flottant);

    for (int bits : { 16, 24 })
    {
        juce::AudioBuffer<float> entier;
        rendre (bits, entier);
        ASSERT_EQ (entier.getNumSamples(), flottant.getNumSamples());
        const double plafond = std::pow (10.0, -1.0 / 20.0);
        const float gain = (float) ((plafond - hote::erreurMax (ModeDither::tpdf, bits)) / plafond);
        const double echelle = std::ldexp (1.0, bits - 1);

        double n = 0.0, se = 0.0, see = 0.0, sx = 0.0, sxx = 0.0, sxe = 0.0, pire = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < entier.getNumSamples(); ++i)
            {
                const double x = (double) (flottant.getSample (c, i) * gain) * echelle;
                const double e = (double) entier.getSample (c, i) * echelle - x;
                n += 1.0;
                se += e;
                see += e * e;
                sx += x;
                sxx += x * x;
                sxe += x * e;
                pire = std::max (pire, std::abs (e));
            }
        const double moyenne = se / n, ecartType = std::sqrt (see / n - moyenne * moyenne);
        const double correlation = (sxe - sx * se / n) / std::sqrt ((sxx - sx * sx / n) * (see - se * se / n));
        std::cout << "[ measured ] " << bits << " bits against the float render: mean " << moyenne << " LSB, deviation " << ecartType
                  << " LSB, largest " << pire << " LSB, correlation " << correlation << "\n";
        EXPECT_LE (pire, hote::erreurMaxLsb (ModeDither::tpdf, bits)) << bits << " bits";
        // TPDF and rounding: a mean of 0, a deviation of sqrt (1/6 + 1/12) = 0.5 LSB, to within
        // a few times 0.5 / sqrt (n) = 0.0017 LSB.
        EXPECT_NEAR (moyenne, 0.0, 0.02) << bits << " bits";
        EXPECT_NEAR (ecartType, 0.5, 0.02) << bits << " bits";
        EXPECT_LT (std::abs (correlation), 5.0 / std::sqrt (n)) << bits << " bits";
    }
}

// The seed is the whole file's: two files alike but for their last sample are dithered
// differently from their first, where the plug-in's output is the same (silence here, so that
// the integers are the dither itself).
TEST (DitherRendu, aDifferentFileGetsAnotherDitherFromItsFirstSample)
{
    Dossier d;
    juce::AudioBuffer<float> signal (1, 22050);
    signal.clear();
    ASSERT_TRUE (ecrireWav (d ("a.wav"), signal, 44100.0));
    signal.setSample (0, signal.getNumSamples() - 1, 0.25f);
    ASSERT_TRUE (ecrireWav (d ("b.wav"), signal, 44100.0));

    juce::AudioBuffer<float> sorties[2];
    for (int f = 0; f < 2; ++f)
    {
        hote::OptionsPassage options;
        options.bits = 16;
        ASSERT_TRUE (hote::passerDansLeModule (moduleConstruit(), d (f == 0 ? "a.wav" : "b.wav"), d ("sortie.wav"), options).wasOk());
        double taux = 0.0;
        ASSERT_TRUE (lireFichierAudio (d ("sortie.wav"), sorties[f], taux).wasOk());
    }
    // The first tenth of a second, far from where the files differ.
    int differents = 0, bruites = 0;
    for (int i = 0; i < 4410; ++i)
    {
        differents += sorties[0].getSample (0, i) != sorties[1].getSample (0, i);
        bruites += sorties[0].getSample (0, i) != 0.0f;
    }
    // Silence dithered is 0 but where the triangular dither passes ±0.5 LSB, a quarter of the
    // time; two independent dithers give different integers at 41 % of the samples.
    EXPECT_GT (bruites, 4410 / 8) << "silence should come out dithered";
    EXPECT_GT (differents, 4410 / 4) << "the two files share their dither where their output is alike";
}

TEST (DitherRendu, refusesEightBitsAndShapingAwayFromItsRate)
{
    Dossier d;
    juce::AudioBuffer<float> signal (2, 4800);
    signal.clear();
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signal, 48000.0));

    juce::String erreurs;
    EXPECT_EQ (lancerHote ({ "render", d ("entree.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--bits", "8" }, erreurs), 2);
    EXPECT_TRUE (erreurs.contains ("--bits needs a whole number of bits from 16 to 32, got \"8\"")) << erreurs;
    EXPECT_FALSE (d ("sortie.wav").exists());

    hote::OptionsPassage options;
    options.bits = 16;
    options.dither = ModeDither::faconne;
    const auto r = hote::passerDansLeModule (moduleConstruit(), d ("entree.wav"), d ("sortie.wav"), options);
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("44100 Hz only")) << r.getErrorMessage();
    EXPECT_FALSE (d ("sortie.wav").exists());
}

// --dither reaches the quantiser from the command line, in a single render and through a batch's
// request to its child: each mode's file is the one the library writes in that mode, and the
// default is TPDF.
TEST (DitherRendu, theCommandLinesModeReachesTheQuantiserInASingleRenderAndInABatch)
{
    Dossier d;
    constexpr double taux = 44100.0;
    const auto sinus = signaux::sinus (taux, 0.5, 2, 997.0, 0.1);
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), tampon (sinus), taux));

    for (const auto mode : { ModeDither::tpdf, ModeDither::faconne, ModeDither::aucun })
    {
        SCOPED_TRACE (hote::nomDither (mode));
        hote::OptionsPassage options;
        options.bits = 16;
        options.dither = mode;
        options.reglages = { { "plafond", -1.0f } };
        ASSERT_TRUE (hote::passerDansLeModule (moduleConstruit(), d ("entree.wav"), d ("attendu.wav"), options).wasOk());
        // The samples are compared: the command's file carries its tags' chunk beside them.
        const auto echantillons = [&] (const juce::File& f) {
            juce::AudioBuffer<float> b;
            double t = 0.0;
            EXPECT_TRUE (lireFichierAudio (f, b, t).wasOk()) << f.getFullPathName();
            std::vector<float> v;
            for (int c = 0; c < b.getNumChannels(); ++c)
                v.insert (v.end(), b.getReadPointer (c), b.getReadPointer (c) + b.getNumSamples());
            return v;
        };
        const auto attendu = echantillons (d ("attendu.wav"));
        ASSERT_FALSE (attendu.empty());

        juce::StringArray mots { "render", d ("entree.wav").getFullPathName(), d ("seul.wav").getFullPathName(), "--bits", "16", "plafond=-1", "--force" };
        if (mode != ModeDither::tpdf)
            mots.addArray ({ "--dither", hote::nomDither (mode) });
        juce::String texte;
        ASSERT_EQ (lancerHote (mots, texte), 0) << texte;
        EXPECT_TRUE (echantillons (d ("seul.wav")) == attendu) << "single render";

        mots.set (2, "-o");
        mots.insert (3, d ("lot").getFullPathName());
        ASSERT_EQ (lancerHote (mots, texte), 0) << texte;
        EXPECT_TRUE (echantillons (d ("lot").getChildFile ("entree.wav")) == attendu) << "batch";
    }
}

// The signal command's FLAC (24-bit) is its float WAV dithered, not truncated: their difference
// is centred, where truncation would put it half an LSB low, and within TPDF's 1.5 LSB.
TEST (DitherRendu, theSignalCommandsFlacIsItsFloatSignalDithered)
{
    Dossier d;
    juce::String texte;
    for (const char* nom : { "signal.wav", "signal.flac" })
        ASSERT_EQ (executerHote ({ "signal", d (nom).getFullPathName(), "--seconds", "1" }, texte), 0) << texte;
    juce::AudioBuffer<float> flottant, entier;
    double taux = 0.0;
    ASSERT_TRUE (lireFichierAudio (d ("signal.wav"), flottant, taux).wasOk());
    ASSERT_TRUE (lireFichierAudio (d ("signal.flac"), entier, taux).wasOk());
    ASSERT_EQ (entier.getNumSamples(), flottant.getNumSamples());
    const double lsb = std::ldexp (1.0, -23);
    double somme = 0.0, pire = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < entier.getNumSamples(); ++i)
        {
            const double e = (entier.getSample (c, i) - flottant.getSample (c, i)) / lsb;
            somme += e;
            pire = std::max (pire, std::abs (e));
        }
    EXPECT_LT (std::abs (somme / (2.0 * entier.getNumSamples())), 0.05) << "LSB";
    EXPECT_LE (pire, 1.5) << "LSB";
}
