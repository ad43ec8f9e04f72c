// The host's auto-adjust commands: `analyse IN` and `render IN OUT --auto`.
#include "Fichiers.h"
#include "autoreglage/Sonie.h"
#include "hote/AnalyseFichier.h"
#include "hote/FichierAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// Pink-ish noise (a leaky integrator over white noise) at a given RMS, after `silence` seconds of silence.
juce::AudioBuffer<float> bruit (double taux, double secondes, double silence, float rms)
{
    const int debut = (int) (silence * taux);
    juce::AudioBuffer<float> b (2, debut + (int) (secondes * taux));
    b.clear();
    juce::Random aleatoire (7);
    for (int c = 0; c < 2; ++c)
    {
        float etat = 0.0f;
        for (int i = debut; i < b.getNumSamples(); ++i)
        {
            etat = 0.97f * etat + 0.2f * (aleatoire.nextFloat() * 2.0f - 1.0f);
            b.setSample (c, i, etat);
        }
        const float rmsActuel = b.getRMSLevel (c, debut, b.getNumSamples() - debut);
        b.applyGain (c, debut, b.getNumSamples() - debut, rms / rmsActuel);
    }
    return b;
}

}

TEST (AnalyseHote, hearsOnlyTheFirstSixSecondsOfNonSilentAudio)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("bruit.wav"), bruit (48000.0, 9.0, 3.0, 0.05f), 48000.0));
    hote::AnalyseFichier analyse;
    ASSERT_TRUE (hote::analyserFichier (d ("bruit.wav"), analyse).wasOk());
    EXPECT_NEAR (analyse.secondesEcoutees, 6.0, 512.0 / 48000.0) << "three seconds of silence are skipped, the capture is six seconds";
    EXPECT_TRUE (analyse.sonieValide);
    EXPECT_TRUE (analyse.decision.erreur.isEmpty()) << analyse.decision.erreur;
    EXPECT_TRUE (analyse.decision.explication.startsWith ("Input +")) << analyse.decision.explication;
}

TEST (AnalyseHote, renderWithAutoReachesMinusTenLufs)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("bruit.wav"), bruit (48000.0, 6.0, 0.0, 0.03f), 48000.0));
    juce::String sortie;
    ASSERT_EQ (lancerHote ({ "analyse", d ("bruit.wav").getFullPathName() }, sortie), 0) << sortie;
    EXPECT_TRUE (sortie.contains ("Integrated loudness")) << sortie;
    EXPECT_TRUE (sortie.contains (juce::String (juce::CharPointer_UTF8 ("LUFS, plafond \xe2\x88\x92" "1 dBTP")))) << sortie;
    EXPECT_TRUE (sortie.contains ("entree=")) << sortie;

    ASSERT_EQ (lancerHote ({ "render", d ("bruit.wav").getFullPathName(), d ("auto.wav").getFullPathName(), "--auto" }, sortie), 0) << sortie;
    EXPECT_TRUE (sortie.startsWith ("Input +")) << sortie;

    juce::AudioBuffer<float> rendu;
    double taux = 0.0;
    ASSERT_TRUE (hote::lireFichierAudio (d ("auto.wav"), rendu, taux).wasOk());
    const auto sonie = mirelda::autoreglage::mesurer (rendu, taux);
    ASSERT_TRUE (sonie.valide);
    EXPECT_NEAR (sonie.lufs, -10.0, 0.1) << "the output of the chosen settings, measured";
}

TEST (AnalyseHote, silentFileIsRefusedWithTheControllersText)
{
    Dossier d;
    juce::AudioBuffer<float> silence (2, 48000 * 3);
    silence.clear();
    ASSERT_TRUE (ecrireWav (d ("silence.wav"), silence, 48000.0));
    juce::String sortie;
    EXPECT_NE (lancerHote ({ "render", d ("silence.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--auto" }, sortie), 0);
    EXPECT_TRUE (sortie.contains ("Auto : je n'ai presque rien entendu")) << sortie;
    EXPECT_FALSE (d ("sortie.wav").exists());
}
