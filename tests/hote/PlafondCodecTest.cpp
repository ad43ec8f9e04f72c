// A lossy output, and a lossless one through its preview codecs, holds its ceiling as decoded:
// each output decoded by the ffmpeg CLI and measured by the ideal reconstruction of the whole
// signal at once (creteIdealeDb), apart from the host's own measure in segments.
#include "Fichiers.h"

#include "helpers/CreteIdeale.h"
#include "helpers/Ebur128.h"
#include "helpers/Tampons.h"
#include "signaux/Signaux.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace plafondcodec
{
constexpr int taux = 48000;
constexpr double secondes = 3.0;

/** The signal faded in and out over 0.25 s: the reconstruction of the whole at once reads it as
    periodic, and a decoded file starts and ends where the judge's edges leave it out. */
Signal adouci (Signal s)
{
    const int fondu = taux / 4;
    for (auto& canal : s)
        for (int i = 0; i < fondu; ++i)
        {
            const auto g = (float) i / (float) fondu;
            canal[(size_t) i] *= g;
            canal[canal.size() - 1 - (size_t) i] *= g;
        }
    return s;
}

/** Sines driven four times over full scale and hard-clipped: edges whose peaks lie between samples. */
Signal sinusEcretes()
{
    auto s = signaux::sinus (taux, secondes, 2, 997.0, 4.0);
    for (auto& canal : s)
        for (auto& x : canal)
            x = std::clamp (x, -1.0f, 1.0f);
    return s;
}

/** The inputs: synthetic inter-sample peaks, dense noise, and real music (cut by the ffmpeg CLI). */
std::vector<juce::File> entrees (const Dossier& d)
{
    std::vector<juce::File> f;
    const std::pair<const char*, Signal> synthetiques[] = {
        { "sinus45.wav", signaux::sinusEntreEchantillons (taux, secondes, 2) },
        { "ecretes.wav", sinusEcretes() },
        { "rose.wav", signaux::bruitRose (taux, secondes, 2) },
    };
    for (const auto& [nom, s] : synthetiques)
    {
        f.push_back (d (nom));
        EXPECT_TRUE (ecrireWav (f.back(), tampon (adouci (s)), taux));
    }
    f.push_back (d ("musique.wav"));
    juce::String sortie;
    EXPECT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-ss", "75", "-t", juce::String (secondes), "-i",
                           "/usr/share/games/asc/music/machine_wars.mp3", "-ar", juce::String (taux), "-ac", "2", "-af",
                           "afade=t=in:d=0.25,areverse,afade=t=in:d=0.25,areverse", "-c:a", "pcm_f32le", f.back().getFullPathName() },
                         sortie),
               0)
        << sortie;
    return f;
}

/** A file decoded by the ffmpeg CLI, to stereo floats. */
juce::AudioBuffer<float> decoder (const juce::File& f)
{
    const auto brut = f.getSiblingFile (f.getFileName() + ".f32");
    juce::String sortie;
    EXPECT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", f.getFullPathName(), "-ac", "2", "-f", "f32le", "-c:a", "pcm_f32le",
                           brut.getFullPathName() },
                         sortie),
               0)
        << sortie;
    juce::MemoryBlock octets;
    brut.loadFileAsData (octets);
    brut.deleteFile();
    const int n = (int) (octets.getSize() / (2 * sizeof (float))) & ~1;
    juce::AudioBuffer<float> b (2, n);
    const auto* x = static_cast<const float*> (octets.getData());
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, x[2 * i + c]);
    return b;
}

/** +inf for what did not decode, which no ceiling holds. */
double creteDecodee (const juce::AudioBuffer<float>& b)
{
    if (b.getNumSamples() < 4)
        return std::numeric_limits<double>::infinity();
    return std::max (creteIdealeDb (b.getReadPointer (0), b.getNumSamples()), creteIdealeDb (b.getReadPointer (1), b.getNumSamples()));
}

struct Codec
{
    const char* extension;
    const char* debit;
};

// clang-format off
const Codec codecs[] = {
    { "mp3", "128" }, { "mp3", "320" }, { "m4a", "128" }, { "m4a", "256" }, { "opus", "96" }, { "opus", "160" },
};
// clang-format on

/** A render and its output as decoded. */
struct Rendu
{
    juce::String nom, texte;
    int code = -1;
    juce::var rapport;
    double crete = 0.0, sonie = 0.0;
};

/** Every input through every codec at that target, under -1 dBTP, rendered on a few threads (the
    threads only render and measure; the checks are the test's own thread's). */
std::vector<Rendu> rendre (const Dossier& d, const std::vector<juce::File>& fichiers, double cible)
{
    std::vector<Rendu> rendus;
    std::vector<std::function<void()>> taches;
    rendus.reserve (fichiers.size() * std::size (codecs));
    for (const auto& entree : fichiers)
        for (const auto& c : codecs)
        {
            auto& r = rendus.emplace_back();
            r.nom = entree.getFileNameWithoutExtension() + "-" + c.debit + "." + c.extension;
            taches.push_back ([&d, &r, entree, c, cible] {
                const auto sortie = d (r.nom.toRawUTF8());
                const auto rapport = d ((r.nom + ".json").toRawUTF8());
                r.code = lancerHote ({ "render", entree.getFullPathName(), sortie.getFullPathName(), "--target", juce::String (cible), "--ceiling",
                                       "-1", "--bitrate", c.debit, "--report", rapport.getFullPathName() },
                                     r.texte);
                r.rapport = juce::JSON::parse (rapport.loadFileAsString());
                const auto decode = decoder (sortie);
                r.crete = creteDecodee (decode);
                r.sonie = Ebur128 (decode, taux, EBUR128_MODE_I).sonie();
            });
        }
    std::atomic<size_t> suivante { 0 };
    std::vector<std::thread> fils;
    for (unsigned k = 0; k < std::min (6u, std::max (1u, std::thread::hardware_concurrency())); ++k)
        fils.emplace_back ([&] {
            for (size_t i; (i = suivante++) < taches.size();)
                taches[i]();
        });
    for (auto& f : fils)
        f.join();
    return rendus;
}

/** Decoded, no output peaks over the ceiling, each lands on its target but where the 8 dB rule
    holds the gain, and the report's passes say how: each under a ceiling no higher than the
    last, in the plug-in's steps, the first at the ceiling asked, the last the one written. */
void tenirLePlafond (double cible)
{
    Dossier d;
    const auto fichiers = entrees (d);
    for (const auto& r : rendre (d, fichiers, cible))
    {
        SCOPED_TRACE (r.nom);
        const auto message = r.rapport["target"]["message"].toString();
        const bool huitDb = message.contains ("more than 8 dB");
        EXPECT_EQ (r.code, huitDb ? 3 : 0) << r.texte;
        EXPECT_LE (r.crete, -1.0) << "decoded true peak, dBTP";
        if (! huitDb)
            EXPECT_NEAR (r.sonie, cible, 0.1) << "decoded loudness, LUFS (" << message << ")";

        const auto* passes = r.rapport["codecPasses"].getArray();
        ASSERT_NE (passes, nullptr);
        ASSERT_GE (passes->size(), 1);
        ASSERT_LE (passes->size(), 4);
        EXPECT_EQ ((double) (*passes)[0]["ceilingDbtp"], -1.0);
        for (int i = 1; i < passes->size(); ++i)
        {
            const double avant = (*passes)[i - 1]["ceilingDbtp"], apres = (*passes)[i]["ceilingDbtp"];
            EXPECT_LE (apres, avant) << "pass " << i + 1;
            EXPECT_NEAR (apres * 10.0, std::round (apres * 10.0), 1e-6) << "a ceiling off the plug-in's step";
        }
        const auto& derniere = passes->getReference (passes->size() - 1);
        EXPECT_NEAR ((double) derniere["decodedTruePeakDbtp"], r.crete, 0.02) << "the pass written";
        EXPECT_EQ ((double) derniere["ceilingDbtp"], (double) r.rapport["settings"]["plafond"]);
        EXPECT_FALSE ((bool) r.rapport["outputFormat"]["truePeakOverCeiling"]);
    }
    // The earlier passes' temporaries are gone: the inputs, and one output and report a render.
    const auto tous = juce::File::findFilesAndDirectories;
    EXPECT_EQ (d.dossier.getNumberOfChildFiles (tous), (int) (fichiers.size() * (1 + 2 * std::size (codecs))));
}

TEST (PlafondCodec, everyLossyOutputHoldsTheCeilingAsDecodedAtTheStreamingTarget)
{
    tenirLePlafond (-14.0);
}

// A loud master: the limiter holds the ceiling before the codec, and the codec's overshoot shows.
TEST (PlafondCodec, everyLossyOutputHoldsTheCeilingAsDecodedAtALoudTarget)
{
    tenirLePlafond (-9.0);
}
}
