// Every output format through FFmpeg's writer, judged by FFmpeg's own command-line tools (ffprobe
// for what the file says it is, ffmpeg for what it decodes to), on an excerpt of real music.
#include "hote/Fichiers.h"

#include "hote/fichiers/EcritureAudio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

namespace ecritureformats
{
const char* const musique = "/usr/share/games/asc/music/frontiers.mp3";

/** An excerpt of the track as 16-bit PCM at `taux`, made by the ffmpeg CLI. */
juce::File extrait (const Dossier& d, const char* nom, int taux, double secondes, const char* codec = "pcm_s16le")
{
    juce::String sortie;
    const auto f = d (nom);
    const int code = executer ({ "ffmpeg", "-v", "error", "-y", "-ss", "20", "-t", juce::String (secondes), "-i", musique, "-ar",
                                 juce::String (taux), "-c:a", codec, f.getFullPathName() },
                               sortie);
    EXPECT_EQ (code, 0) << sortie;
    return f;
}

/** What ffprobe says of a file's first stream and container, key by key. */
std::map<juce::String, juce::String> sonder (const juce::File& f)
{
    juce::String texte;
    executer ({ "ffprobe", "-v", "error", "-show_entries",
                "stream=codec_name,sample_rate,channels,bits_per_sample,bits_per_raw_sample,bit_rate,duration_ts:format=format_name:format_tags",
                "-of", "default=noprint_wrappers=1", f.getFullPathName() },
              texte, Flux::sortie);
    std::map<juce::String, juce::String> cles;
    for (const auto& ligne : juce::StringArray::fromLines (texte))
        if (ligne.contains ("="))
            cles[ligne.upToFirstOccurrenceOf ("=", false, false).fromLastOccurrenceOf (":", false, false)]
                = ligne.fromFirstOccurrenceOf ("=", false, false);
    return cles;
}

/** The first channel of a file as ffmpeg decodes it (its own gapless handling). */
std::vector<float> decoder (const Dossier& d, const juce::File& f)
{
    const auto brut = d ("decode.f32");
    juce::String sortie;
    EXPECT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", f.getFullPathName(), "-af", "pan=mono|c0=c0", "-f", "f32le", "-c:a",
                           "pcm_f32le", brut.getFullPathName() },
                         sortie),
               0)
        << sortie;
    juce::MemoryBlock octets;
    brut.loadFileAsData (octets);
    std::vector<float> x (octets.getSize() / sizeof (float));
    std::memcpy (x.data(), octets.getData(), x.size() * sizeof (float));
    return x;
}

/** The lag of `y` against `x`, in samples, at which they correlate best, searched within
    ±`portee` samples over a window of the music (from 1 s in, where it is dense), and refined
    between samples by the parabola through the best three. */
double decalage (const std::vector<float>& x, const std::vector<float>& y, int taux, int portee)
{
    const size_t debut = (size_t) taux, n = 8192;
    if (x.size() < debut + n + (size_t) portee || y.size() < debut + n + (size_t) portee)
        return std::numeric_limits<double>::infinity();
    std::vector<double> r ((size_t) (2 * portee + 1));
    for (int l = -portee; l <= portee; ++l)
    {
        // Normalised by the shifted window's energy, so that a louder stretch does not win.
        double s = 0.0, e = 1e-30;
        for (size_t i = 0; i < n; ++i)
        {
            const double v = y[(size_t) ((std::ptrdiff_t) (debut + i) + l)];
            s += (double) x[debut + i] * v;
            e += v * v;
        }
        r[(size_t) (l + portee)] = s / std::sqrt (e);
    }
    const auto k = (size_t) (std::max_element (r.begin() + 1, r.end() - 1) - r.begin());
    const double courbure = r[k - 1] - 2.0 * r[k] + r[k + 1];
    return (double) k - portee + (courbure < 0.0 ? 0.5 * (r[k - 1] - r[k + 1]) / courbure : 0.0);
}

struct CasFormat
{
    const char* sortie;
    std::vector<const char*> options;
    bool a48k;             // the 48 kHz excerpt (Opus takes no 44.1 kHz)
    const char* codec;     // ffprobe's codec_name
    const char* conteneur; // ffprobe's format_name
    const char* bits;      // ffprobe's bits_per_sample (PCM) or bits_per_raw_sample (FLAC, ALAC); null: lossy
    const char* debit;     // ffprobe's bit_rate for a constant-rate lossy stream; null: not checked
    // Samples the decoded length may differ by, the container's own length being the input's:
    // FFmpeg's M4A demuxer trims the encoder's delay by the edit list, not its last frame's padding.
    int ecartLongueur;
    // Samples the best correlation may lie off 0, between samples: Opus delays by a fraction of a
    // sample beyond the pre-skip it declares (-0.9 at 160 kbit/s, -1.2 at 96, as an encode by the
    // ffmpeg command's own libopus shows), which no whole-sample trim takes back.
    double ecartDecalage;
};

// clang-format off
const CasFormat casFormats[] = {
    { "a.wav",   {},                       false, "pcm_s16le", "wav",  "16", nullptr,  0, 0.1 },
    { "b.wav",   { "--bits", "24" },       false, "pcm_s24le", "wav",  "24", nullptr,  0, 0.1 },
    { "c.wav",   { "--bits", "32" },       false, "pcm_f32le", "wav",  "32", nullptr,  0, 0.1 },
    { "a.bwf",   {},                       false, "pcm_s16le", "wav",  "16", nullptr,  0, 0.1 },
    { "a.rf64",  { "--bits", "24" },       false, "pcm_s24le", "wav",  "24", nullptr,  0, 0.1 },
    { "a.aiff",  {},                       false, "pcm_s16be", "aiff", "16", nullptr,  0, 0.1 },
    { "b.aif",   { "--bits", "32" },       false, "pcm_f32be", "aiff", "32", nullptr,  0, 0.1 },
    { "a.flac",  {},                       false, "flac",      "flac", "16", nullptr,  0, 0.1 },
    { "b.flac",  { "--bits", "24" },       false, "flac",      "flac", "24", nullptr,  0, 0.1 },
    { "a.m4a",   { "--codec", "alac" },    false, "alac",      "mov,mp4,m4a,3gp,3g2,mj2", "16", nullptr, 0, 0.1 },
    { "a.mp3",   {},                       false, "mp3",       "mp3",  nullptr, "320000", 0, 0.5 },
    { "b.mp3",   { "--bitrate", "v2" },    false, "mp3",       "mp3",  nullptr, nullptr,  0, 0.5 },
    { "c.mp3",   { "--bitrate", "128k" },  false, "mp3",       "mp3",  nullptr, "128000", 0, 0.5 },
    { "b.m4a",   {},                       false, "aac",       "mov,mp4,m4a,3gp,3g2,mj2", nullptr, nullptr, 1024, 0.5 },
    { "a.ogg",   {},                       false, "vorbis",    "ogg",  nullptr, nullptr,  0, 0.5 },
    { "a.opus",  {},                       true,  "opus",      "ogg",  nullptr, nullptr,  0, 1.5 },
    { "b.ogg",   { "--codec", "opus", "--bitrate", "96" }, true, "opus", "ogg", nullptr, nullptr, 0, 1.5 },
};
// clang-format on

TEST (EcritureFormats, eachFormatIsWhatItsExtensionAndOptionsSayAndDecodesToTheInputsLengthWithNoLag)
{
    Dossier d;
    const auto entree44 = extrait (d, "entree44.wav", 44100, 4.0);
    const auto entree48 = extrait (d, "entree48.wav", 48000, 4.0);
    const auto reference44 = decoder (d, entree44), reference48 = decoder (d, entree48);
    for (const auto& c : casFormats)
    {
        SCOPED_TRACE (c.sortie);
        const auto& entree = c.a48k ? entree48 : entree44;
        const auto& reference = c.a48k ? reference48 : reference44;
        const int taux = c.a48k ? 48000 : 44100;
        juce::StringArray ligne { "render", entree.getFullPathName(), d (c.sortie).getFullPathName() };
        for (const char* o : c.options)
            ligne.add (o);
        juce::String sortie;
        ASSERT_EQ (lancerHote (ligne, sortie), 0) << sortie;

        auto sonde = sonder (d (c.sortie));
        EXPECT_EQ (sonde["codec_name"], c.codec);
        EXPECT_EQ (sonde["format_name"], c.conteneur);
        EXPECT_EQ (sonde["sample_rate"], juce::String (taux));
        EXPECT_EQ (sonde["channels"], "2");
        if (c.bits != nullptr)
        {
            EXPECT_TRUE (sonde["bits_per_sample"] == c.bits || sonde["bits_per_raw_sample"] == c.bits)
                << "bits_per_sample " << sonde["bits_per_sample"] << ", bits_per_raw_sample " << sonde["bits_per_raw_sample"];
        }
        if (c.debit != nullptr)
        {
            EXPECT_EQ (sonde["bit_rate"], c.debit);
        }
        if (juce::String (c.sortie).endsWith (".rf64"))
        {
            juce::MemoryBlock tete;
            d (c.sortie).createInputStream()->readIntoMemoryBlock (tete, 4);
            EXPECT_EQ (tete.toString(), "RF64");
        }

        const auto decode = decoder (d, d (c.sortie));
        EXPECT_NEAR ((double) decode.size(), (double) reference.size(), (double) c.ecartLongueur)
            << "decoded " << decode.size() << " samples, the input holds " << reference.size();
        if (c.ecartLongueur > 0)
        {
            EXPECT_EQ (sonde["duration_ts"], juce::String ((juce::int64) reference.size())) << "the length the container tells";
        }
        const double lag = decalage (reference, decode, taux, 2500);
        EXPECT_LE (std::abs (lag), c.ecartDecalage) << "samples of lag between the input and the decoded output";
    }
}
}
