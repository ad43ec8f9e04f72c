// Every output format through FFmpeg's writer, judged by FFmpeg's own command-line tools (ffprobe
// for what the file says it is, ffmpeg for what it decodes to), on an excerpt of real music.
#include "hote/Construits.h"
#include "hote/Fichiers.h"

#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/FormatsSortie.h"

#include "helpers/Ebur128.h"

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
                "stream=codec_name,sample_rate,channels,bits_per_sample,bits_per_raw_sample,bit_rate,duration_ts:stream_tags:format=format_name:"
                "format_tags",
                "-of", "default=noprint_wrappers=1", f.getFullPathName() },
              texte, Flux::sortie);
    std::map<juce::String, juce::String> cles;
    for (const auto& ligne : juce::StringArray::fromLines (texte))
        if (ligne.contains ("="))
            cles[ligne.upToFirstOccurrenceOf ("=", false, false).fromLastOccurrenceOf (":", false, false)] = ligne.fromFirstOccurrenceOf ("=", false, false);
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
    bool mono = false; // the 48 kHz excerpt in mono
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
    { "m.flac",  {},                       true,  "flac",      "flac", "16", nullptr,  0, 0.1, true },
    { "m.mp3",   {},                       true,  "mp3",       "mp3",  nullptr, "320000", 0, 0.5, true },
    { "m.opus",  {},                       true,  "opus",      "ogg",  nullptr, nullptr,  0, 1.5, true },
};
// clang-format on

TEST (EcritureFormats, eachFormatIsWhatItsExtensionAndOptionsSayAndDecodesToTheInputsLengthWithNoLag)
{
    Dossier d;
    const auto entree44 = extrait (d, "entree44.wav", 44100, 4.0);
    const auto entree48 = extrait (d, "entree48.wav", 48000, 4.0);
    const auto entreeMono = d ("mono.wav");
    juce::String sortieMono;
    ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", entree48.getFullPathName(), "-ac", "1", entreeMono.getFullPathName() }, sortieMono), 0)
        << sortieMono;
    const auto reference44 = decoder (d, entree44), reference48 = decoder (d, entree48), referenceMono = decoder (d, entreeMono);
    for (const auto& c : casFormats)
    {
        SCOPED_TRACE (c.sortie);
        const auto& entree = c.mono ? entreeMono : c.a48k ? entree48
                                                          : entree44;
        const auto& reference = c.mono ? referenceMono : c.a48k ? reference48
                                                                : reference44;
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
        EXPECT_EQ (sonde["channels"], juce::String (c.mono ? 1 : 2));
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

namespace ecritureformats
{
struct CasRefus
{
    const char* sortie;
    std::vector<const char*> options;
    int code; // 2: the command line refused before any work; 1: the file refused once read
    const char* ligne;
    int taux = 44100; // the input's
};

// clang-format off
const CasRefus casRefus[] = {
    { "a.wav",  { "--codec", "mp3" },     2, "--codec mp3: .wav takes pcm" },
    { "a.m4a",  { "--codec", "opus" },    2, "--codec opus: .m4a takes aac or alac" },
    { "a.mp3",  { "--bitrate", "999" },   2, "--bitrate 999: mp3 takes 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320 kbit/s (CBR) or v0 to v9 (VBR)" },
    { "a.mp3",  { "--bitrate", "150" },   2, "--bitrate 150: mp3 takes 32, 40," },
    { "a.mp3",  { "--bitrate", "v10" },   2, "--bitrate v10: mp3 takes" },
    { "a.m4a",  { "--bitrate", "8" },     2, "--bitrate 8: aac takes 16 to 512 kbit/s" },
    { "a.opus", { "--bitrate", "q6" },    2, "--bitrate q6: opus takes 6 to 510 kbit/s" },
    { "a.ogg",  { "--bitrate", "q11" },   2, "--bitrate q11: vorbis takes 32 to 500 kbit/s or q0 to q10 (quality)" },
    { "a.flac", { "--bitrate", "320" },   2, "--bitrate 320: flac is lossless, it has no bit rate" },
    { "a.mp3",  { "--bits", "16" },       2, "--bits 16: mp3 is lossy and takes the plug-in's floats" },
    { "a.flac", { "--bits", "32" },       2, "--bits 32: .flac takes 16 or 24" },
    { "a.opus", {},                       1, "cannot write a.opus: opus encodes at 48000, 24000, 16000, 12000 or 8000 Hz, not 44100 Hz" },
    { "b.mp3",  { "--bitrate", "320" },   1, "cannot write b.mp3: --bitrate 320: mp3 at 22050 Hz takes at most 160 kbit/s", 22050 },
    { "b.m4a",  {},                       1, "cannot write b.m4a: aac encodes at 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000 or 7350 Hz, not 192000 Hz", 192000 },
};
// clang-format on

TEST (EcritureFormats, aCodecOrBitRateTheOutputCannotTakeIsRefusedInOneLineAndNothingIsWritten)
{
    Dossier d;
    const auto entree44 = extrait (d, "entree44.wav", 44100, 1.0), entree22 = extrait (d, "entree22.wav", 22050, 1.0),
               entree192 = extrait (d, "entree192.wav", 192000, 1.0);
    for (const auto& c : casRefus)
    {
        SCOPED_TRACE (juce::String (c.sortie) + " " + (c.options.empty() ? "" : c.options[0]));
        const auto& entree = c.taux == 22050 ? entree22 : c.taux == 192000 ? entree192
                                                                           : entree44;
        juce::StringArray ligne { "render", entree.getFullPathName(), d (c.sortie).getFullPathName() };
        for (const char* o : c.options)
            ligne.add (o);
        juce::String erreurs;
        EXPECT_EQ (lancerHote (ligne, erreurs, hote::Format::vst3, Flux::erreurs), c.code) << erreurs;
        const auto lignes = juce::StringArray::fromLines (sansAssertions (erreurs).trimEnd());
        ASSERT_EQ (lignes.size(), 1) << erreurs;
        EXPECT_TRUE (lignes[0].startsWith ("orvane-hote: ") && lignes[0].contains (c.ligne)) << "expected \"" << c.ligne << "\", got " << lignes[0];
        EXPECT_FALSE (d (c.sortie).exists());
        EXPECT_EQ (d.dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 3);
    }
}

// MPEG-2 and 2.5 layer III go no higher than 160 and 64 kbit/s: an MP3's default of 320 comes
// down to what its rate takes, where a rate asked for is refused (above).
TEST (EcritureFormats, anMp3sDefaultBitRateComesDownToWhatItsRateTakes)
{
    for (const auto& [taux, debit] : { std::pair { 48000, 320 }, { 32000, 320 }, { 24000, 160 }, { 16000, 160 }, { 11025, 64 }, { 8000, 64 } })
    {
        SCOPED_TRACE (taux);
        hote::FormatSortie format;
        ASSERT_TRUE (hote::choisirSortie (juce::File ("/tmp/a.mp3"), {}, format).wasOk());
        EXPECT_FALSE (hote::refusTaux (format, taux).has_value());
        EXPECT_EQ (format.debit, debit * 1000);
        EXPECT_EQ (format.debitEnMots, juce::String (debit) + " kbit/s CBR");
    }
}

// Every write to the temporary can fail (a full disk): the first, one mid-file, and the muxer's
// last (its trailer, or its header rewritten); the failure names the system's reason and leaves
// nothing, temporary or final.
TEST (EcritureFormats, aWriteThatFailsAnywhereInAnEncodedFileFailsItWithTheSystemsReasonAndLeavesNothing)
{
    const auto programme = [] (hote::Encodeur& encodeur) {
        std::vector<float> g (4800), dr (4800);
        for (size_t i = 0; i < g.size(); ++i)
            g[i] = dr[i] = 0.5f * (float) std::sin (0.05 * (double) i);
        hote::EcritureEchantillons ecriture (encodeur, hote::ModeDither::tpdf, 48000.0, 1, 2, 4800);
        const float* canaux[2] = { g.data(), dr.data() };
        for (int bloc = 0; bloc < 100; ++bloc)
            if (! ecriture.ecrire (canaux, 4800))
                return juce::Result::fail ("the writer refused a block");
        return juce::Result::ok();
    };
    for (const char* nom : { "a.wav", "a.rf64", "a.aiff", "a.flac", "a.mp3", "a.m4a", "a.ogg", "a.opus" })
    {
        SCOPED_TRACE (nom);
        Dossier d;
        size_t ecritures = 0;
        {
            hote::Transaction t ([&] (juce::int64, size_t) { return ++ecritures, 0; });
            ASSERT_TRUE (hote::ecrireAudio (&t, d (nom), 48000.0, 2, {}, {}, programme).wasOk());
        }
        ASSERT_GE (ecritures, 3u);
        for (size_t rang : { (size_t) 0, ecritures / 2, ecritures - 1 })
        {
            SCOPED_TRACE ("write " + std::to_string (rang) + " of " + std::to_string (ecritures));
            size_t numero = 0;
            hote::Transaction t ([&] (juce::int64, size_t) { return numero++ == rang ? ENOSPC : 0; });
            auto r = hote::ecrireAudio (&t, d (nom), 48000.0, 2, {}, {}, programme);
            if (r.wasOk())
                r = t.valider();
            EXPECT_EQ (r.getErrorMessage(), "cannot write " + d (nom).getFullPathName() + ": No space left on device");
            EXPECT_EQ (d.dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
        }
    }
}

// The tags the writer is handed go on the container; in a WAV, a bext key makes the muxer write
// a bext chunk, whose time reference (a sample count from midnight) comes back as it was.
TEST (EcritureFormats, theTagsHandedToTheWriterAreInTheFileAndABextTimeReferenceKeepsItsValue)
{
    const hote::MetadonneesConteneur etiquettes { { "title", "Fronti\xc3\xa8res" }, { "artist", "ASC" }, { "time_reference", "2073600000" }, { "originator", "Orvane" } };
    const auto programme = [] (hote::Encodeur& encodeur) {
        std::vector<float> s (48000, 0.25f);
        const float* canaux[2] = { s.data(), s.data() };
        hote::EcritureEchantillons ecriture (encodeur, hote::ModeDither::tpdf, 48000.0, 1, 2, 48000);
        return ecriture.ecrire (canaux, 48000) ? juce::Result::ok() : juce::Result::fail ("write");
    };
    struct Cas
    {
        const char* nom;
        bool bext;
    };
    for (const auto& c : { Cas { "a.wav", true }, Cas { "a.rf64", true }, Cas { "a.flac", false }, Cas { "a.mp3", false },
                           Cas { "a.m4a", false }, Cas { "a.opus", false } })
    {
        SCOPED_TRACE (c.nom);
        Dossier d;
        ASSERT_TRUE (hote::ecrireAudio (nullptr, d (c.nom), 48000.0, 2, {}, etiquettes, programme).wasOk());
        auto sonde = sonder (d (c.nom));
        EXPECT_EQ (sonde["title"], juce::String (juce::CharPointer_UTF8 ("Fronti\xc3\xa8res")));
        EXPECT_EQ (sonde["artist"], juce::String ("ASC"));
        if (c.bext)
        {
            EXPECT_EQ (sonde["time_reference"], juce::String ("2073600000"));
            EXPECT_EQ (sonde["encoded_by"], juce::String ("Orvane")) << "FFmpeg reads bext's originator as encoded_by";
        }
    }
}
}

namespace ecritureformats
{
struct CasRapport
{
    const char* sortie;
    std::vector<const char*> options;
    const char* conteneur;
    const char* codec;
    const char* debit;
    juce::var bits;   // void: null in the report
    juce::var dither; // void: null in the report
};

// The report says what the output was written as, and its loudness and true peak are those of
// the file as written, decoded back: for a lossy one, the codec's, not the samples handed to the
// encoder.
TEST (EcritureFormats, theReportSaysWhatTheOutputWasWrittenAsAndMeasuresItAsDecoded)
{
    Dossier d;
    const auto entree = extrait (d, "entree.wav", 44100, 6.0);
    // clang-format off
    const CasRapport cas[] = {
        { "a.flac", {},                         "FLAC", "flac",   "lossless",       16,   "tpdf" },
        { "a.wav",  { "--bits", "32" },         "WAV",  "pcm",    "lossless",       32,   {} },
        { "a.mp3",  {},                         "MP3",  "mp3",    "320 kbit/s CBR", {},   {} },
        { "b.mp3",  { "--bitrate", "v0" },      "MP3",  "mp3",    "VBR V0",         {},   {} },
        { "a.ogg",  {},                         "Ogg",  "vorbis", "q6",             {},   {} },
        { "a.m4a",  { "--bitrate", "192" },     "M4A",  "aac",    "192 kbit/s",     {},   {} },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.sortie);
        const auto rapport = d ((juce::String (c.sortie) + ".json").toRawUTF8());
        juce::StringArray ligne { "render", entree.getFullPathName(), d (c.sortie).getFullPathName(), "--target", "-14", "--report",
                                  rapport.getFullPathName() };
        for (const char* o : c.options)
            ligne.add (o);
        juce::String sortie;
        const int code = lancerHote (ligne, sortie);
        const auto json = juce::JSON::parse (rapport.loadFileAsString());
        // A lossy codec's own peaks over the ceiling fail the verdict: written, and not as asked.
        ASSERT_EQ (code, (bool) json["verdict"]["conforms"] ? 0 : 3) << sortie;
        const auto format = json["outputFormat"];
        EXPECT_EQ (format["container"].toString(), c.conteneur);
        EXPECT_EQ (format["codec"].toString(), c.codec);
        EXPECT_EQ (format["bitRate"].toString(), c.debit);
        EXPECT_EQ (format["bitDepth"], c.bits);
        EXPECT_EQ (format["dither"], c.dither);
        EXPECT_EQ ((int) format["sampleRate"], 44100);

        const auto decode = decoderStereoParFFmpeg (d (c.sortie));
        const Ebur128 mesure (decode, 44100.0, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        const double crete = 20.0 * std::log10 (mesure.creteVraie());
        const double dit = json["output"]["truePeakDbtp"];
        // To the report's two decimals.
        EXPECT_NEAR (dit, crete, 0.011) << "the true peak reported, against the file decoded by ffmpeg, dBTP";
        EXPECT_NEAR ((double) json["output"]["integratedLufs"], mesure.sonie(), 0.1) << "LUFS";
        // Each holds its ceiling: a lossy one as decoded, through the passes that lower the limiter's.
        EXPECT_FALSE ((bool) format["truePeakOverCeiling"]) << crete << " dBTP";
    }
}
}

namespace ecritureformats
{
/** The peak resident memory of the host rendering `entree` into `sortie`, in kB, as
    /usr/bin/time reads it from the kernel. */
long memoireRendu (const juce::File& entree, const juce::File& sortie)
{
    juce::String texte;
    const int code = executer ({ "/usr/bin/time", "-f", "rss %M", cheminHoteConstruit(), "render", entree.getFullPathName(),
                                 sortie.getFullPathName(), "--force", "--module", moduleConstruit().getFullPathName() },
                               texte, Flux::erreurs);
    EXPECT_EQ (code, 0) << texte;
    const auto ligne = texte.fromLastOccurrenceOf ("rss ", false, false).trim();
    return ligne.getLargeIntValue();
}

// The writer streams: an output six times longer takes the same memory, within what a
// container's index of its packets grows by (an M4A's, some bytes a packet).
TEST (EcritureFormats, theMemoryOfARenderDoesNotGrowWithTheLengthOfItsOutput)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in its quarantine, which grows with every frame encoded";
#endif
    Dossier d;
    juce::String sortie;
    for (auto [nom, secondes] : { std::pair { "court.wav", 20 }, std::pair { "long.wav", 120 } })
        ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-stream_loop", "-1", "-i", musique, "-t", juce::String (secondes), "-ar",
                               "48000", "-c:a", "pcm_s16le", d (nom).getFullPathName() },
                             sortie),
                   0)
            << sortie;
    for (const char* format : { ".flac", ".m4a" })
    {
        SCOPED_TRACE (format);
        const long court = memoireRendu (d ("court.wav"), d ((juce::String ("court") + format).toRawUTF8()));
        const long longue = memoireRendu (d ("long.wav"), d ((juce::String ("long") + format).toRawUTF8()));
        ASSERT_GT (court, 0);
        EXPECT_LT (longue - court, 4 * 1024) << "kB of peak memory more for 2 minutes than for 20 s: " << court << " against " << longue;
    }
}
}

namespace ecritureformats
{
// A lossless output's depth follows an integer input's, and is 24 bits from a float or lossy
// one, whose samples have no depth of their own; --bits overrides it.
TEST (EcritureFormats, aLosslessOutputsDefaultDepthFollowsAnIntegerInputAndIs24FromAFloatOrLossyOne)
{
    Dossier d;
    struct Cas
    {
        const char* entree;
        std::vector<const char*> ffmpeg; // how the input is made from the excerpt
        const char* sortie;
        std::vector<const char*> options;
        const char* codec;
        const char* bits;
    };
    // clang-format off
    const Cas cas[] = {
        { "e16.wav",  { "-c:a", "pcm_s16le" },                                        "s16.flac", {},               "flac",      "16" },
        { "e24.wav",  { "-c:a", "pcm_s24le" },                                        "s24.wav",  {},               "pcm_s24le", "24" },
        { "e24.flac", { "-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24" }, "f24.aiff", {},       "pcm_s24be", "24" },
        { "e32.wav",  { "-c:a", "pcm_f32le" },                                        "sf.flac",  {},               "flac",      "24" },
        { "ev.ogg",   { "-c:a", "libvorbis" },                                        "sv.wav",   {},               "pcm_s24le", "24" },
        { "f24.wav",  { "-c:a", "pcm_s24le" },                                        "b16.wav",  { "--bits", "16" }, "pcm_s16le", "16" },
    };
    // clang-format on
    // Four seconds: what the reader makes of a Vorbis excerpt of one (it takes it for a truncated
    // file) is not what this checks.
    const auto source = extrait (d, "source.wav", 44100, 4.0);
    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.entree) + " -> " + c.sortie);
        juce::StringArray fabrique { "ffmpeg", "-v", "error", "-y", "-i", source.getFullPathName() };
        for (const char* o : c.ffmpeg)
            fabrique.add (o);
        fabrique.add (d (c.entree).getFullPathName());
        juce::String sortie;
        ASSERT_EQ (executer (fabrique, sortie), 0) << sortie;
        juce::StringArray ligne { "render", d (c.entree).getFullPathName(), d (c.sortie).getFullPathName() };
        for (const char* o : c.options)
            ligne.add (o);
        ASSERT_EQ (lancerHote (ligne, sortie), 0) << sortie;
        auto sonde = sonder (d (c.sortie));
        EXPECT_EQ (sonde["codec_name"], juce::String (c.codec));
        EXPECT_TRUE (sonde["bits_per_sample"] == c.bits || sonde["bits_per_raw_sample"] == c.bits)
            << "bits_per_sample " << sonde["bits_per_sample"] << ", bits_per_raw_sample " << sonde["bits_per_raw_sample"];
    }
}
}

namespace ecritureformats
{
// --codec and --bitrate reach a batch's children through their request: each file of the batch
// is written as a single render with the same options writes it (Opus at 96 kbit/s in a .ogg,
// where a .ogg is Vorbis by default).
TEST (EcritureFormats, aBatchsCodecAndBitRateReachEachOfItsFiles)
{
    Dossier d;
    const auto source = extrait (d, "source.wav", 48000, 2.0);
    juce::String sortie;
    for (const char* nom : { "a.ogg", "b.ogg" })
        ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", source.getFullPathName(), "-c:a", "libvorbis", d (nom).getFullPathName() }, sortie), 0)
            << sortie;
    ASSERT_EQ (lancerHote ({ "render", d ("a.ogg").getFullPathName(), d ("b.ogg").getFullPathName(), "-o", d ("lot").getFullPathName(), "--codec",
                             "opus", "--bitrate", "96" },
                           sortie),
               0)
        << sortie;
    for (const char* nom : { "a.ogg", "b.ogg" })
    {
        SCOPED_TRACE (nom);
        auto sonde = sonder (d ("lot").getChildFile (nom));
        EXPECT_EQ (sonde["codec_name"], "opus");
    }
    ASSERT_EQ (lancerHote ({ "render", d ("a.ogg").getFullPathName(), d ("seul.ogg").getFullPathName(), "--codec", "opus", "--bitrate", "96" }, sortie), 0)
        << sortie;
    juce::MemoryBlock lot, seul;
    ASSERT_TRUE (d ("lot").getChildFile ("a.ogg").loadFileAsData (lot) && d ("seul.ogg").loadFileAsData (seul));
    EXPECT_TRUE (lot == seul) << "the batch's file is not the single render's";
}
}
