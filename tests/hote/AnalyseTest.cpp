// The host's auto-adjust commands: `analyse IN` and `render IN OUT --auto`.
#include "autoreglage/Sonie.h"
#include "Fichiers.h"
#include "hote/hebergement/EcouteAuto.h"
#include "hote/hebergement/Minuteries.h"
#include "hote/masterisation/AnalyseFichier.h"
#include "processor/OrvaneProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// Pink-ish noise (a leaky integrator over white noise) at a given RMS, after `silence` seconds of silence.
juce::AudioBuffer<float> bruit (double taux, double secondes, double silence, float rms)
{
    // With a rate of 48000 and 3 seconds of silence, the noise starts at sample 144000.
    const int debut = (int) (silence * taux);
    juce::AudioBuffer<float> b (2, debut + (int) (secondes * taux));
    b.clear();
    // The fixed seed makes two calls with the same arguments return the same noise, which the
    // comparisons below rely on. One generator serves both channels in turn, so the right channel
    // carries on the sequence and differs from the left.
    juce::Random aleatoire (7);
    for (int c = 0; c < 2; ++c)
    {
        float etat = 0.0f;
        for (int i = debut; i < b.getNumSamples(); ++i)
        {
            etat = 0.97f * etat + 0.2f * (aleatoire.nextFloat() * 2.0f - 1.0f);
            b.setSample (c, i, etat);
        }
        // The level is taken over the noise alone, since the leading silence would dilute it and
        // make the gain too high. With `secondes` at 0 the range is empty and the gain touches no
        // sample, so the buffer stays silent.
        const float rmsActuel = b.getRMSLevel (c, debut, b.getNumSamples() - debut);
        b.applyGain (c, debut, b.getNumSamples() - debut, rms / rmsActuel);
    }
    return b;
}

}

TEST (AnalyseHote, hearsOnlyTheFirstSixSecondsOfNonSilentAudio)
{
    Dossier d;
    // Nine seconds of noise outlast the capture, so it is the six-second limit that ends it and
    // not the end of the file.
    ASSERT_TRUE (ecrireWav (d ("bruit.wav"), bruit (48000.0, 9.0, 3.0, 0.05f), 48000.0));
    hote::AnalyseFichier analyse;
    ASSERT_TRUE (hote::analyserFichier (d ("bruit.wav"), analyse).wasOk());
    EXPECT_NEAR (analyse.autoReglage.secondesEntendues, 6.0, tailleBlocHote / 48000.0) << "three seconds of silence are skipped, the capture is six seconds";
    EXPECT_TRUE (analyse.sonieValide);
    EXPECT_TRUE (analyse.autoReglage.applique) << analyse.autoReglage.message;
    // An RMS of 0.05 is about -26 dBFS, far under the loudness aimed at, so the input gain chosen
    // has to be positive.
    EXPECT_TRUE (analyse.autoReglage.message.startsWith ("Input +")) << analyse.autoReglage.message;
}

// An empty subclass gives these tests a suite name of their own, which the instantiation below
// runs once for each module format.
class AutoHote : public ParFormat
{};
INSTANTIATE_TEST_SUITE_P (Formats, AutoHote, formats, nomDuFormat);

TEST_P (AutoHote, renderWithAutoReachesMinusTenLufs)
{
    Dossier d;
    // Six seconds without leading silence are just what the capture can hold, so the loudness of
    // the whole render can be compared with the target.
    ASSERT_TRUE (ecrireWav (d ("bruit.wav"), bruit (48000.0, 6.0, 0.0, 0.03f), 48000.0));
    juce::String sortie;
    ASSERT_EQ (executerHote ({ "analyse", d ("bruit.wav").getFullPathName() }, sortie), 0) << sortie;
    EXPECT_TRUE (sortie.contains ("Integrated loudness")) << sortie;
    // The literal is cut in two after the minus sign's UTF-8 bytes because a hex escape takes in
    // all the hex digits that follow it: joined up, the 1 would become part of the last escape.
    EXPECT_TRUE (sortie.contains (juce::String (juce::CharPointer_UTF8 ("LUFS, plafond \xe2\x88\x92"
                                                                        "1 dBTP"))))
        << sortie;
    EXPECT_TRUE (sortie.contains ("entree=")) << sortie;

    ASSERT_EQ (lancerHote ({ "render", d ("bruit.wav").getFullPathName(), d ("auto.wav").getFullPathName(), "--auto" }, sortie, GetParam()), 0) << sortie;
    EXPECT_TRUE (sortie.startsWith ("Input +")) << sortie;

    juce::AudioBuffer<float> rendu;
    double taux = 0.0;
    ASSERT_TRUE (lireFichierAudio (d ("auto.wav"), rendu, taux).wasOk());
    // The loudness is measured again from the written file, so the check does not rest on what the
    // command says it reached.
    const auto sonie = mirelda::autoreglage::mesurer (rendu, taux);
    ASSERT_TRUE (sonie.valide);
    EXPECT_NEAR (sonie.lufs, -10.0, 0.1) << "the output of the chosen settings, measured";
}

TEST (AnalyseHote, hostsAutoEndsWithThePluginsOwnSettingsToTheBit)
{
    // The plug-in's processor plays the same track from its start, Auto clicked, its controller
    // ticking on the audio's clock: it must hear the same capture and set the same values, to
    // the bit, with the same message, as the host's Auto (a second of silence first, and a last
    // block shorter than the others).
    const double taux = 48000.0;
    const auto signal = bruit (taux, 6.5, 1.0, 0.03f);
    const auto attendu = hote::ecouterCommeLePlugin (signal, taux);
    ASSERT_TRUE (attendu.applique) << attendu.message;

    using mirelda::autoreglage::Auto;
    OrvaneProcessor plugin;
    plugin.prepareToPlay (taux, tailleBlocHote);
    hote::Minuteries minuteries;
    // The controller reads simulated time, which moves only with the blocks played below, so the
    // speed of the machine cannot change what is heard before a time limit.
    plugin.controleurAuto.horloge = [&] { return minuteries.maintenantMs; };
    minuteries.ajouter (Auto::periodeMs, [&] { plugin.controleurAuto.timerCallback(); });
    // The click comes once the clock and the timer are in place and before the first block, so
    // that listening starts with the track.
    plugin.controleurAuto.clic (plugin.parametres);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> bloc (2, tailleBlocHote);
    // The loop ends when the controller stops listening, not when the track does: past the end,
    // full blocks of silence keep the clock running.
    for (int debut = 0; plugin.controleurAuto.lireEtat() == Auto::Ecoute; debut += tailleBlocHote)
    {
        // With 100 samples left, and blocks longer than that, n is 100; past the end the remainder
        // is negative and clamps to 0.
        const int n = std::clamp (signal.getNumSamples() - debut, 0, tailleBlocHote);
        // The buffer is resized without keeping or clearing its content, hence the clear that
        // follows.
        bloc.setSize (2, n > 0 ? n : tailleBlocHote, false, false, true);
        bloc.clear();
        for (int k = 0; k < 2 && n > 0; ++k)
            bloc.copyFrom (k, 0, signal, k, debut, n);
        plugin.processBlock (bloc, midi);
        // The clock moves after the block is processed, so a tick sees the audio that led up to
        // it.
        minuteries.avancer (1000.0 * tailleBlocHote / taux);
    }
    // Listening may end before the result is ready, so the state and the message are read only
    // after this wait.
    hote::attendreAnalyse (plugin.controleurAuto);

    ASSERT_EQ (plugin.controleurAuto.lireEtat(), Auto::Applique) << plugin.controleurAuto.lireMessage();
    EXPECT_EQ (plugin.controleurAuto.lireMessage(), attendu.message);
    // Values are compared in each parameter's own units and without tolerance; a parameter the
    // host's answer does not list is not checked.
    for (const auto& [id, valeur] : attendu.reglages)
        EXPECT_EQ (plugin.parametres.getRawParameterValue (id)->load(), valeur) << id;
}

TEST (AnalyseHote, silentFileIsRefusedWithTheControllersText)
{
    Dossier d;
    // Three seconds is more than the two that Auto needs, so the refusal comes from the silence
    // and not from a short file.
    juce::AudioBuffer<float> silence (2, 48000 * 3);
    silence.clear();
    ASSERT_TRUE (ecrireWav (d ("silence.wav"), silence, 48000.0));
    juce::String sortie;
    EXPECT_NE (lancerHote ({ "render", d ("silence.wav").getFullPathName(), d ("sortie.wav").getFullPathName(), "--auto" }, sortie), 0);
    EXPECT_TRUE (sortie.contains ("Auto : je n'ai rien entendu")) << sortie;
    // The host's own words around them are English, and name the file.
    EXPECT_TRUE (sortie.contains ("orvane-hote: " + d ("silence.wav").getFullPathName() + ": Auto sets nothing; the plug-in shows: Auto : "))
        << sortie;
    EXPECT_FALSE (d ("sortie.wav").exists());
}

TEST (AnalyseHote, autoHearsAndAnswersAsThePluginDoes)
{
    // The plug-in's rules: two seconds of non-silent audio at least, heard within 25 seconds of
    // the click; non-finite samples heard as silence; the controller's own texts.
    const juce::String rienEntendu = juce::CharPointer_UTF8 (
        "Auto : je n'ai rien entendu : lance la lecture d'un passage o\xc3\xb9 ta piste joue, puis clique sur Auto.");
    // The buffer is taken by value, so the damage is done to a copy. In six seconds at 48 kHz the
    // left channel gets six NaNs, at 1000, 49000 and so on up to 241000, and the right one
    // infinity.
    const auto avecNaN = [] (juce::AudioBuffer<float> b) {
        for (int i = 1000; i < b.getNumSamples(); i += 48000)
            b.setSample (0, i, std::nanf (""));
        b.setSample (1, 5000, INFINITY);
        return b;
    };
    const auto reference = hote::ecouterCommeLePlugin (bruit (48000.0, 6.0, 0.0, 0.03f), 48000.0);
    ASSERT_TRUE (reference.applique) << reference.message;

    struct Cas
    {
        const char* nom;
        juce::AudioBuffer<float> signal;
        bool applique;
        double secondes;
        juce::String message; // empty: the reference's
    };
    // The fourth case leaves 25 - 23.5 = 1.5 s to hear, under the two seconds needed; the fifth
    // leaves 25 - 20 = 5 s, which is enough though short of a full capture.
    const Cas cas[] = {
        { "0.6 s of noise, under the two seconds", bruit (48000.0, 0.6, 0.0, 0.05f), false, 0.6, rienEntendu },
        { "1.9 s of noise", bruit (48000.0, 1.9, 0.0, 0.05f), false, 1.9, rienEntendu },
        { "silence", bruit (48000.0, 0.0, 3.0, 0.05f), false, 0.0, rienEntendu },
        { "noise after 23.5 s of silence: 1.5 s heard by the 25 s limit", bruit (48000.0, 6.0, 23.5, 0.05f), false, 1.5, rienEntendu },
        { "noise after 20 s of silence: 5 s heard by the limit", bruit (48000.0, 6.0, 20.0, 0.05f), true, 5.0, {} },
        { "NaN and infinities in the track", avecNaN (bruit (48000.0, 6.0, 0.0, 0.03f)), true, 6.0, reference.message },
    };
    for (const auto& c : cas)
    {
        const auto reponse = hote::ecouterCommeLePlugin (c.signal, 48000.0);
        EXPECT_EQ (reponse.applique, c.applique) << c.nom << ": " << reponse.message;
        EXPECT_NEAR (reponse.secondesEntendues, c.secondes, 0.02) << c.nom;
        // The five-second case has no message to compare, so it is held to its flag, its duration
        // and its number of settings.
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ (reponse.message, c.message) << c.nom;
        }
        // An answer carries all five settings or none, so a refusal cannot change part of them.
        EXPECT_EQ (reponse.reglages.size(), c.applique ? 5u : 0u) << c.nom;
    }
}

TEST (AnalyseHote, truePeakIncludesTheLastSamples)
{
    Dossier d;
    juce::AudioBuffer<float> b (2, 48000);
    b.clear();
    // An interpolating filter with a delay gives its peak for this sample after the input has
    // ended, so a meter that did not flush it would read too low.
    b.setSample (0, b.getNumSamples() - 1, 0.5f); // -6 dBFS, the file's very last sample
    ASSERT_TRUE (ecrireWav (d ("fin.wav"), b, 48000.0));
    hote::AnalyseFichier analyse;
    ASSERT_TRUE (hote::analyserFichier (d ("fin.wav"), analyse).wasOk());
    EXPECT_NEAR (analyse.creteVraie, -6.0, 0.5) << "dBTP";
}

TEST (AnalyseHote, nonFiniteSamplesCountAsSilenceOnEveryLine)
{
    Dossier d;
    // Both files start from the same noise; where one gets a NaN or an infinity, the other gets a
    // zero at the same place.
    auto propre = bruit (48000.0, 6.0, 0.0, 0.03f);
    auto abime = propre;
    propre.setSample (0, 48000, 0.0f);
    abime.setSample (0, 48000, std::nanf (""));
    abime.setSample (1, 96000, INFINITY);
    propre.setSample (1, 96000, 0.0f);
    ASSERT_TRUE (ecrireWav (d ("propre.wav"), propre, 48000.0));
    ASSERT_TRUE (ecrireWav (d ("abime.wav"), abime, 48000.0));

    hote::AnalyseFichier a, b;
    ASSERT_TRUE (hote::analyserFichier (d ("propre.wav"), a).wasOk());
    ASSERT_TRUE (hote::analyserFichier (d ("abime.wav"), b).wasOk());
    EXPECT_EQ (b.sonieValide, a.sonieValide);
    // Equality is exact because a non-finite sample read as zero leaves both measures with
    // identical input.
    EXPECT_EQ (b.sonie, a.sonie) << "LUFS";
    EXPECT_EQ (b.creteVraie, a.creteVraie) << "dBTP";
    EXPECT_EQ (b.autoReglage.message, a.autoReglage.message);
}
