// A lossy output, and a lossless one through its preview codecs, holds its ceiling as decoded:
// each output decoded by the ffmpeg CLI and measured by the ideal reconstruction of the whole
// signal at once (creteIdealeDb), apart from the host's own measure in segments.
#include "Fichiers.h"
#include "hote/masterisation/PlafondCodec.h"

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

/** +inf for what did not decode, which no ceiling holds. */
double creteDecodee (const juce::AudioBuffer<float>& b)
{
    if (b.getNumSamples() < 4)
        return std::numeric_limits<double>::infinity();
    const int n = b.getNumSamples() & ~1; // the transform's length, even
    return std::max (creteIdealeDb (b.getReadPointer (0), n), creteIdealeDb (b.getReadPointer (1), n));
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
                const auto decode = decoderStereoParFFmpeg (sortie);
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
        {
            EXPECT_NEAR (r.sonie, cible, 0.1) << "decoded loudness, LUFS (" << message << ")";
        }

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

namespace plafondcodec
{
// The next pass's ceiling: the overshoot and a margin growing a pass, down to the plug-in's step,
// the overshoot scaled by how little the last drop of the ceiling moved the decoded peak.
TEST (PlafondCodec, theNextCeilingComesDownByTheOvershootAndAMarginToAStep)
{
    using E = std::vector<hote::EssaiCodec>;
    // clang-format off
    const struct { E essais; double attendu; } cas[] = {
        { { { -1.0, 0.4 } },                   -2.5 }, // 1.4 over, 0.1 of margin
        { { { -1.0, -0.85 } },                 -1.3 }, // -1.25 rounds down
        { { { -1.0, -0.96 } },                 -1.2 },
        { { { -1.0, 0.4 }, { -2.5, -0.8 } },   -3.0 }, // fell by 0.8 of the drop: 0.2 / 0.8 over, 0.2 of margin
        { { { -1.0, -0.96 }, { -1.2, -0.93 } }, -1.7 }, // rose as the ceiling fell: as if a quarter, 0.28, and 0.2
        { { { -1.0, 0.6 }, { -2.7, -0.5 }, { -3.2, -0.4 } }, -5.9 }, // 0.6 over / 0.25, and 0.3
        { { { -1.0, -0.5 }, { -1.0, -0.5 } },  -1.7 }, // the same ceiling twice (a loudness pass): the overshoot as it is
    };
    // clang-format on
    for (const auto& c : cas)
        EXPECT_NEAR (hote::plafondSuivant (c.essais, -1.0), c.attendu, 1e-9) << c.essais.size() << " passes, the last at " << c.essais.back().plafond;
}

/** A file encoded by the ffmpeg CLI with these options, as a platform's transcoder would. */
juce::File transcoder (const juce::File& f, const char* nom, const juce::StringArray& options)
{
    const auto sortie = f.getSiblingFile (nom);
    juce::StringArray ligne { "ffmpeg", "-v", "error", "-y", "-i", f.getFullPathName() };
    ligne.addArray (options);
    ligne.add (sortie.getFullPathName());
    juce::String texte;
    EXPECT_EQ (executer (ligne, texte), 0) << texte;
    return sortie;
}

// Where no lower ceiling can hold the codec (the limiter's goes no lower than -6 dBTP), the file
// is written all the same, and said not to hold: its line, its report, its exit status.
TEST (PlafondCodec, anOutputThatCannotHoldItsCeilingIsWrittenAndSaidNotTo)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("rose.wav"), tampon (adouci (signaux::bruitRose (taux, secondes, 2))), taux));
    juce::String texte;
    EXPECT_EQ (lancerHote ({ "render", d ("rose.wav").getFullPathName(), d ("rose.opus").getFullPathName(), "--target", "-14", "--ceiling", "-5",
                             "--bitrate", "96", "--report", d ("rose.json").getFullPathName() },
                           texte, hote::Format::vst3, Flux::sortie),
               3)
        << texte;
    EXPECT_TRUE (texte.contains ("rose.opus peaks at ")) << texte;
    EXPECT_TRUE (texte.contains ("over the ceiling of -5.0 dBTP: it does not hold its ceiling, with the limiter's at its lowest, -6.0 dBTP")) << texte;
    const auto json = juce::JSON::parse (d ("rose.json").loadFileAsString());
    EXPECT_TRUE ((bool) json["outputFormat"]["truePeakOverCeiling"]);
    const auto* passes = json["codecPasses"].getArray();
    ASSERT_NE (passes, nullptr);
    ASSERT_GE (passes->size(), 2);
    EXPECT_EQ ((double) passes->getLast()["ceilingDbtp"], -6.0) << "the last at the limiter's lowest ceiling";
    EXPECT_GT ((double) passes->getLast()["decodedTruePeakDbtp"], -5.0);
    EXPECT_GT (creteDecodee (decoderStereoParFFmpeg (d ("rose.opus"))), -5.0) << "the file written is the last pass";

    // In a batch, the file does not conform, and says why.
    ASSERT_TRUE (d ("entrees").createDirectory());
    ASSERT_TRUE (d ("rose.opus").copyFileTo (d ("entrees").getChildFile ("rose.opus")));
    EXPECT_EQ (lancerHote ({ "render", d ("entrees").getFullPathName(), "-o", d ("lot").getFullPathName(), "--target", "-14", "--ceiling", "-5",
                             "--bitrate", "96", "--report", d ("rapports").getFullPathName() },
                           texte),
               3)
        << texte;
    const auto lignes = lireCsv (d ("rapports").getChildFile ("resume.csv").loadFileAsString());
    ASSERT_EQ (lignes.size(), 2);
    const auto& entete = lignes[0];
    EXPECT_EQ (lignes[1][entete.indexOf ("status")], "does not conform");
    EXPECT_TRUE (lignes[1][entete.indexOf ("reason")].contains ("true peak")) << lignes[1][entete.indexOf ("reason")];
    EXPECT_EQ (lignes[1][entete.indexOf ("outputFormat.truePeakOverCeiling")], "true");
}

// A lossless output is held through the codecs it will be transcoded to: the WAV written holds
// -1 dBTP once the ffmpeg CLI encodes it with the same encoders, where a first pass did not; and
// without a target, the settings' own ceiling is the one held.
TEST (PlafondCodec, aLosslessOutputHoldsItsCeilingThroughItsPreviewCodecs)
{
    Dossier d;
    const auto fichiers = entrees (d);
    const auto& musique = fichiers.back();
    juce::String texte;
    ASSERT_EQ (lancerHote ({ "render", musique.getFullPathName(), d ("m.wav").getFullPathName(), "--target", "-14", "--preview-codec",
                             "aac:128,opus:96", "--report", d ("m.json").getFullPathName() },
                           texte),
               0)
        << texte;
    const auto json = juce::JSON::parse (d ("m.json").loadFileAsString());
    const auto* passes = json["codecPasses"].getArray();
    ASSERT_NE (passes, nullptr);
    ASSERT_GE (passes->size(), 2) << "the first pass's transcodes decode over the ceiling";
    for (const auto& p : *passes)
    {
        ASSERT_EQ (p["previews"].size(), 2);
        EXPECT_EQ (p["previews"][0]["codec"].toString(), "aac:128");
        EXPECT_EQ (p["previews"][1]["codec"].toString(), "opus:96");
    }
    const auto wav = decoderStereoParFFmpeg (d ("m.wav"));
    EXPECT_NEAR (Ebur128 (wav, taux, EBUR128_MODE_I).sonie(), -14.0, 0.1);
    // clang-format off
    const std::pair<const char*, juce::StringArray> transcodes[] = {
        { "m.m4a",  { "-c:a", "aac", "-b:a", "128k" } },
        { "m.opus", { "-c:a", "libopus", "-b:a", "96k" } },
    };
    // clang-format on
    for (size_t i = 0; i < std::size (transcodes); ++i)
    {
        const auto& [nom, options] = transcodes[i];
        const double crete = creteDecodee (decoderStereoParFFmpeg (transcoder (d ("m.wav"), nom, options)));
        EXPECT_LE (crete, -1.0) << nom;
        // The same encoder, set by another hand and fed the WAV's samples: within a few tenths.
        EXPECT_NEAR ((double) passes->getLast()["previews"][(int) i]["decodedTruePeakDbtp"], crete, 0.2) << nom;
    }
    // Nothing beside the user's files: the previews were encoded in the system's temporary folder.
    EXPECT_EQ (d.dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories),
               (int) fichiers.size() + 2 + (int) std::size (transcodes));

    // No target: the ceiling set is the one held, lowered through the same passes.
    ASSERT_EQ (lancerHote ({ "render", fichiers[2].getFullPathName(), d ("r.mp3").getFullPathName(), "--bitrate", "128", "plafond=-1.0",
                             "--report", d ("r.json").getFullPathName() },
                           texte),
               0)
        << texte;
    EXPECT_LE (creteDecodee (decoderStereoParFFmpeg (d ("r.mp3"))), -1.0);
    const auto sansCible = juce::JSON::parse (d ("r.json").loadFileAsString());
    EXPECT_EQ ((double) sansCible["codecPasses"][0]["ceilingDbtp"], -1.0);
}

// One clear line before any work for a preview codec the host cannot encode, or a bit rate its
// codec does not take.
TEST (PlafondCodec, aPreviewCodecOrBitRateNotTakenIsRefusedBeforeAnyWork)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("e.wav"), tampon (adouci (signaux::bruitRose (taux, 0.5, 2))), taux));
    // clang-format off
    const std::pair<const char*, const char*> cas[] = {
        { "flac",           "--preview-codec flac: the codecs previewed are mp3, aac, opus and vorbis" },
        { "aac:256,wma",    "--preview-codec wma: the codecs previewed are mp3, aac, opus and vorbis" },
        { "mp3:100",        "--preview-codec mp3:100: mp3 takes 32, 40, 48" },
        { "opus:q5",        "--preview-codec opus:q5: opus takes 6 to 510 kbit/s" },
        { "vorbis:",        "--preview-codec vorbis:: no bit rate after the colon" },
    };
    // clang-format on
    for (const auto& [valeur, refus] : cas)
    {
        juce::String texte;
        EXPECT_EQ (lancerHote ({ "render", d ("e.wav").getFullPathName(), d ("s.wav").getFullPathName(), "--target", "-14", "--preview-codec", valeur },
                               texte, hote::Format::vst3, Flux::erreurs),
                   2)
            << valeur;
        EXPECT_TRUE (texte.startsWith (juce::String ("orvane-hote: ") + refus)) << texte;
        EXPECT_EQ (juce::StringArray::fromLines (texte.trimEnd()).size(), 1) << texte;
        EXPECT_FALSE (d ("s.wav").exists()) << valeur;
    }
}
}
