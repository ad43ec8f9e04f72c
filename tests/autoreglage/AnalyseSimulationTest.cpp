// The engine's run over a stream: fed in any pieces it gives what the run over a whole capture
// gives, and its observer sees every chunk of the output.
#include "autoreglage/Simulation.h"
#include "autoreglage/Sonie.h"
#include "helpers/Decibels.h"
#include "signaux/Niveaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace mirelda::autoreglage;

namespace
{
/** A source reading the buffer's first nbCanaux channels in pieces of ever-changing sizes, some
    shorter than one sample chunk and some longer than what is asked. */
SourceFlux enMorceaux (const juce::AudioBuffer<float>& signal, int nbCanaux)
{
    return [&signal, nbCanaux, lus = 0, morceau = 0] (float* const* canaux, int n) mutable {
        const int taille = (int) ((uint32_t) ++morceau * 2654435761u % 1601u) + 1;
        n = std::min ({ n, taille, signal.getNumSamples() - lus });
        for (int c = 0; c < nbCanaux && n > 0; ++c)
            std::copy_n (signal.getReadPointer (c, lus), n, canaux[c]);
        lus += std::max (n, 0);
        return std::max (n, 0);
    };
}

struct Cas
{
    const char* nom;
    double taux;
    int nbCanaux;
};

const Cas cas[] = { { "stereo at 44.1 kHz", 44100.0, 2 }, { "mono at 48 kHz", 48000.0, 1 } };
}

TEST (AutoSimulationStream, givesWhatTheCaptureGivesToTheBit)
{
    for (const auto& c : cas)
    {
        // Pink noise loud enough that the higher gains drive it far into the clipper and limiter.
        const auto signal = signaux::bruitRoseRms (c.nbCanaux, c.taux, 2.3, -18.0);
        Simulateur capture (signal, c.taux, c.nbCanaux);
        for (double gain : { 0.0, 9.5, 24.0 })
        {
            SCOPED_TRACE (testing::Message() << c.nom << " at +" << gain << " dB");
            const auto attendu = capture.simuler (gain);
            const auto flux = simulerFlux (enMorceaux (signal, c.nbCanaux), c.taux, c.nbCanaux, reglagesAuto (gain));
            EXPECT_EQ (flux.sonie, attendu.sonie) << "expected " << attendu.sonie << " LUFS, got " << flux.sonie << " LUFS";
            EXPECT_EQ (flux.crete, attendu.crete) << "expected a peak of " << attendu.crete << " dB, got " << flux.crete << " dB";
            EXPECT_EQ (flux.ecrasement, attendu.ecrasement)
                << "expected " << attendu.ecrasement << " dB removed, got " << flux.ecrasement << " dB";
            EXPECT_EQ (flux.depassements, attendu.depassements) << "over events";
            EXPECT_EQ (flux.picsFantomes, attendu.picsFantomes) << "ghost peaks";
            if (gain == 24.0)
            {
                EXPECT_GT (flux.ecrasement, 3.0) << "expected the noise crushed at +24 dB, " << flux.ecrasement << " dB removed";
                EXPECT_GT (flux.depassements, 0) << "expected overs of the ceiling at +24 dB";
                EXPECT_LE (flux.picsFantomes, flux.depassements) << "ghost peaks are overs";
            }
        }
    }
}

TEST (AutoSimulationStream, theObserverSeesEveryChunkOfTheOutput)
{
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto signal = signaux::bruitRoseRms (c.nbCanaux, c.taux, 1.7, -18.0);
        const int longueur = signal.getNumSamples();
        juce::AudioBuffer<float> sortie (c.nbCanaux, longueur);
        std::vector<Tranche> tranches;
        float crete = 0.0f;
        const auto resultat = simulerFlux (enMorceaux (signal, c.nbCanaux), c.taux, c.nbCanaux, reglagesAuto (12.0),
                                           [&] (const Tranche& t) {
                                               tranches.push_back (t);
                                               crete = std::max (crete, t.creteEntree);
                                               for (int i = 0; i < t.n; ++i)
                                                   if (t.debut + i >= 0 && t.debut + i < longueur)
                                                       for (int k = 0; k < t.nbCanaux; ++k)
                                                           sortie.setSample (k, (int) t.debut + i, t.sortie[k][i]);
                                           });

        ASSERT_FALSE (tranches.empty());
        const int64_t latence = -tranches.front().debut;
        EXPECT_GT (latence, 0) << "the first chunk starts with the engine's latency, before the stream's first sample";
        for (size_t i = 0; i < tranches.size(); ++i)
        {
            EXPECT_EQ (tranches[i].nbCanaux, c.nbCanaux);
            if (i + 1 < tranches.size())
            {
                EXPECT_EQ (tranches[i].n, tailleTranche) << "chunk " << i;
                EXPECT_EQ (tranches[i + 1].debut, tranches[i].debut + tranches[i].n) << "chunk " << i + 1 << " does not follow on";
            }
        }
        EXPECT_EQ (tranches.back().debut + tranches.back().n, longueur) << "expected the last chunk to end with the stream";

        // What the observer saw between 0 and the end is the output the outcome was measured on.
        EXPECT_EQ (mesurer (sortie, c.taux).lufs, resultat.sonie) << "loudness of the observed output against the outcome's";
        EXPECT_EQ (dB (crete), resultat.crete) << "largest observed input peak against the outcome's";
    }
}

TEST (AutoSimulationStream, anEmptyStreamIsUnmeasurableNotACrash)
{
    int64_t vus = 0;
    const auto resultat = simulerFlux ([] (float* const*, int) { return 0; }, 48000.0, 2, reglagesAuto (0.0),
                                       [&] (const Tranche& t) { vus += t.n; });
    EXPECT_TRUE (std::isinf (resultat.sonie) && resultat.sonie < 0.0) << "measured " << resultat.sonie << " LUFS";
    EXPECT_EQ (resultat.ecrasement, 0.0);
    EXPECT_EQ (resultat.depassements, 0);
    EXPECT_GT (vus, 0) << "the engine's latency still comes out";
}

TEST (AutoSimulationStream, whatFollowsTheStreamIsSilence)
{
    // The engine's output up to the end of its latency after the stream depends on the stream
    // and on the silence that follows it alone: the same whether that silence comes from the
    // source or from the run itself. At 768 kHz the latency spans more than one chunk.
    for (double taux : { 48000.0, 768000.0 })
    {
        SCOPED_TRACE (testing::Message() << taux << " Hz");
        const auto bruit = signaux::bruitRoseRms (2, taux, 2.0 * tailleTranche / taux, -6.0);
        juce::AudioBuffer<float> suivi (2, bruit.getNumSamples() + 5 * tailleTranche);
        suivi.clear();
        for (int c = 0; c < 2; ++c)
            suivi.copyFrom (c, 0, bruit, c, 0, bruit.getNumSamples());

        const auto sortie = [&] (const juce::AudioBuffer<float>& signal) {
            std::vector<float> vue;
            simulerFlux (enMorceaux (signal, 2), taux, 2, reglagesAuto (24.0),
                         [&] (const Tranche& t) {
                             for (int i = 0; i < t.n && t.debut + i < bruit.getNumSamples(); ++i)
                                 vue.push_back (t.sortie[0][i] + t.sortie[1][i]);
                         });
            return vue;
        };
        const auto seul = sortie (bruit), avecSilence = sortie (suivi);
        ASSERT_EQ (seul.size(), avecSilence.size());
        for (size_t i = 0; i < seul.size(); ++i)
            ASSERT_EQ (seul[i], avecSilence[i]) << "output sample " << i << " of the run, counted from its start";
    }
}
