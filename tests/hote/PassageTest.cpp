// The headless host's render and its command line, on files made by the test.
#include "Fichiers.h"
#include "helpers/LocaleVirgule.h"
#include "hote/hebergement/Passage.h"
#include "signaux/GenerateurSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{

// The ASSERT_ macros can't be used in a function that returns a value, so a failed read is
// recorded with EXPECT_TRUE and the caller goes on with whatever the buffer then holds.
juce::AudioBuffer<float> lireFichier (const juce::File& f, double& taux)
{
    juce::AudioBuffer<float> b;
    EXPECT_TRUE (lireFichierAudio (f, b, taux).wasOk());
    return b;
}

}

class Rendu : public ParFormat
{};
INSTANTIATE_TEST_SUITE_P (Formats, Rendu, formats, nomDuFormat);

TEST_P (Rendu, outputHasTheInputsLengthRateAndChannelsInEveryBlockSize)
{
    Dossier d;
    for (int canaux : { 1, 2 })
        for (int bloc : { 1, 64, 512, 4096 })
        {
            // 0.25 s at 44100 Hz is 11025 samples, which neither 64, 512 nor 4096 divides: the
            // last block is short (17, 273 and 2833 samples), and a render that dropped or padded
            // it would change the length.
            auto signal = signaux::genererSignal (44100.0, 0.25);
            // The last argument keeps the samples while the channel count changes; without it the
            // buffer's content would be undefined.
            signal.setSize (canaux, signal.getNumSamples(), true);
            ASSERT_TRUE (ecrireWav (d ("entree.wav"), signal, 44100.0));

            hote::OptionsPassage options;
            options.tailleBloc = bloc;
            ASSERT_TRUE (hote::passerDansLeModule (module(), d ("entree.wav"), d ("sortie.wav"), options).wasOk());

            double taux = 0.0;
            const auto sortie = lireFichier (d ("sortie.wav"), taux);
            EXPECT_EQ (taux, 44100.0);
            EXPECT_EQ (sortie.getNumChannels(), canaux);
            EXPECT_EQ (sortie.getNumSamples(), signal.getNumSamples()) << "block " << bloc;
        }
}

TEST_P (Rendu, commandLineRefusesBadInputWithOneLineAndLeavesNoFile)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (48000.0, 0.1), 48000.0));
    juce::AudioBuffer<float> troisCanaux (3, 1000);
    troisCanaux.clear();
    ASSERT_TRUE (ecrireWav (d ("trois.wav"), troisCanaux, 48000.0));
    // Named .wav but holding text, so the refusal has to come from the content and not the
    // extension.
    d ("texte.wav").replaceWithText ("pas du son");

    const auto entree = d ("entree.wav").getFullPathName();
    const auto sortie = d ("sortie.wav").getFullPathName();
    struct Cas
    {
        juce::StringArray arguments;
        const char* extrait;
    };
    // Each row breaks one thing and keeps the rest valid, so the excerpt ties the refusal to that
    // cause. "nan" has its own row because common float parsers accept it as a number.
    const Cas cas[] = {
        { { "render", d ("absent.wav").getFullPathName(), sortie }, "no such file" },
        { { "render", d ("texte.wav").getFullPathName(), sortie }, "not a readable audio file" },
        { { "render", d ("trois.wav").getFullPathName(), sortie }, "3 channels" },
        { { "render", entree, sortie, "volume=3" }, "unknown parameter ID: volume" },
        { { "render", entree, sortie, "entree=abc" }, "not a number" },
        { { "render", entree, sortie, "entree=nan" }, "not a number" },
        { { "render", entree, sortie, "entree=" }, "not a number" },
        { { "render", entree, sortie, "entree" }, "with settings as id=value" },
        { { "render", entree, sortie, "--block", "0" }, "--block" },
    };
    for (const auto& c : cas)
    {
        juce::String erreurs;
        EXPECT_NE (lancerHote (c.arguments, erreurs, GetParam()), 0) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (erreurs.contains (c.extrait)) << "expected \"" << c.extrait << "\", got: " << erreurs;
        // trim() takes off the newline that ends the message, so one still found means a second
        // line.
        EXPECT_EQ (erreurs.trim().indexOfChar ('\n'), -1) << "one line expected, got: " << erreurs;
        EXPECT_FALSE (d ("sortie.wav").exists()) << c.arguments.joinIntoString (" ");
        // The three are entree.wav, trois.wav and texte.wav; the test does not make absent.wav.
        // One folder serves every row, so a leftover from one row would also fail the rows after
        // it.
        EXPECT_EQ (d.dossier.getNumberOfChildFiles (juce::File::findFiles), 3) << "a temporary file was left behind";
    }
}

TEST_P (Rendu, commandLineGeneratesAndRendersASignal)
{
    Dossier d;
    juce::String sortie;
    ASSERT_EQ (executerHote ({ "signal", d ("signal.wav").getFullPathName(), "--seconds", "0.5" }, sortie), 0) << sortie;
    ASSERT_EQ (lancerHote ({ "render", d ("signal.wav").getFullPathName(), d ("rendu.wav").getFullPathName(), "entree=6", "delta=0" }, sortie, GetParam()), 0) << sortie;
    double taux = 0.0;
    // The signal command is given no rate, so this pins its default: 0.5 s times 48000 Hz is 24000
    // samples. The call also fills `taux`, which the next check reads.
    EXPECT_EQ (lireFichier (d ("rendu.wav"), taux).getNumSamples(), 24000);
    EXPECT_EQ (taux, 48000.0);
}

TEST_P (Rendu, signalUnderTheCeilingComesOutAlignedAndUnchanged)
{
    // At -20 dBFS nothing is clipped or limited; only the fixed filters may act, so any sample of
    // offset between input and output (an uncompensated latency) would show as a large difference.
    Dossier d;
    const double taux = 48000.0;
    juce::AudioBuffer<float> signal (2, 24000);
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        const double t = i / taux;
        signal.setSample (0, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t)));
        signal.setSample (1, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t + 1.0)));
    }
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signal, taux));
    hote::OptionsPassage options;
    options.tailleBloc = 300;
    ASSERT_TRUE (hote::passerDansLeModule (module(), d ("entree.wav"), d ("sortie.wav"), options).wasOk());

    double tauxLu = 0.0;
    const auto sortie = lireFichier (d ("sortie.wav"), tauxLu);
    // Fatal, because the loop below indexes the output by the input's length.
    ASSERT_EQ (sortie.getNumSamples(), signal.getNumSamples());
    // The linear-phase filters ring for a few milliseconds around the abrupt start and end of
    // the file; in between, the output must be the input itself.
    float ecartMax = 0.0f;
    // 480 samples are 10 ms at 48 kHz, left out at each end: 23040 of the 24000 are compared on
    // each channel.
    for (int c = 0; c < 2; ++c)
        for (int i = 480; i < signal.getNumSamples() - 480; ++i)
            ecartMax = std::max (ecartMax, std::abs (sortie.getSample (c, i) - signal.getSample (c, i)));
    // The bound is -60 dBFS, 40 dB under the tones' peaks. One sample of offset would move the 997
    // Hz tone by up to 0.1 * 2 * pi * 997 / 48000 = 0.013, and the 331 Hz one by 0.0043, both well
    // over it.
    EXPECT_LT (ecartMax, 1e-3f) << "largest difference " << juce::Decibels::gainToDecibels (ecartMax) << " dBFS";
}

TEST_P (Rendu, parameterValuesReadTheSameUnderACommaDecimalLocale)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("entree.wav"), signaux::genererSignal (48000.0, 0.1), 48000.0));
    const LocaleVirgule locale;
    struct Cas
    {
        const char* parametre;
        bool accepte;
    };
    // The comma form must be refused even where the comma is the locale's decimal mark: a setting
    // is written one way everywhere.
    for (const auto& c : { Cas { "entree=0.5", true }, Cas { "plafond=-2.5", true }, Cas { "entree=0,5", false } })
    {
        juce::String refus;
        const auto reglage = hote::lireReglage (juce::String (c.parametre).upToFirstOccurrenceOf ("=", false, false),
                                                juce::String (c.parametre).fromFirstOccurrenceOf ("=", false, false), refus);
        EXPECT_EQ (reglage.has_value(), c.accepte) << c.parametre << ": " << refus;
        if (! reglage)
            continue;
        hote::OptionsPassage options;
        options.reglages = { *reglage };
        const auto r = hote::passerDansLeModule (module(), d ("entree.wav"), d ("sortie.wav"), options);
        EXPECT_TRUE (r.wasOk()) << c.parametre << ": " << r.getErrorMessage();
    }
}

TEST (RenduFormats, lv2OutputEqualsVst3OutputSampleForSample)
{
    // Both modules run the same engine: any difference would be the wrapper's (a parameter taken
    // late, a block cut differently, a latency reported otherwise).
    Dossier d;
    for (double taux : { 44100.0, 48000.0, 96000.0 })
        for (int canaux : { 1, 2 })
        {
            auto signal = signaux::genererSignal (taux, 1.0);
            signal.setSize (canaux, signal.getNumSamples(), true);
            ASSERT_TRUE (ecrireWav (d ("entree.wav"), signal, taux));

            juce::AudioBuffer<float> sorties[2];
            for (auto format : { hote::Format::vst3, hote::Format::lv2 })
            {
                hote::OptionsPassage options;
                // Not a divisor of the length at any of the three rates: one second leaves a last
                // block of 144, 48 or 96 samples.
                options.tailleBloc = 333;
                options.reglages = { { "entree", 9.0f }, { "plafond", -1.5f }, { "caractere", 70.0f }, { "douceur", 40.0f } };
                ASSERT_TRUE (hote::passerDansLeModule (moduleConstruit (format), d ("entree.wav"), d ("sortie.wav"), options).wasOk());
                double tauxLu = 0.0;
                // The comparison is the index: false, 0, for VST3 and true, 1, for LV2. Both
                // renders write the same sortie.wav, so each is read into memory before the next
                // replaces it.
                sorties[format == hote::Format::lv2] = lireFichier (d ("sortie.wav"), tauxLu);
            }

            ASSERT_EQ (sorties[1].getNumChannels(), canaux);
            ASSERT_EQ (sorties[1].getNumSamples(), sorties[0].getNumSamples());
            // Counted, so that a mismatch gives one message and not one a sample. The comparison
            // is exact, and a NaN counts as a difference even when both outputs hold it.
            int differents = 0;
            for (int c = 0; c < canaux; ++c)
                for (int i = 0; i < sorties[0].getNumSamples(); ++i)
                    differents += sorties[0].getSample (c, i) != sorties[1].getSample (c, i);
            EXPECT_EQ (differents, 0) << canaux << " channel(s) at " << taux << " Hz";
        }
}
