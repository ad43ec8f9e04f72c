// The formats users bring, made by ffmpeg from a real track at test time, through a render; and
// what the host says of a file it cannot read.
#include "Fichiers.h"

#include <gtest/gtest.h>

#include <taglib/mp4file.h>

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
// A free track of Debian's (asc-music), as the tests' packages install it.
const char* const morceau = "/usr/share/games/asc/music/frontiers.mp3";

/** Runs ffmpeg quietly; fails the test with what it said when it fails. */
bool ffmpeg (const juce::StringArray& arguments)
{
    juce::StringArray ligne { "ffmpeg", "-nostdin", "-v", "error", "-y" };
    ligne.addArray (arguments);
    juce::String texte;
    const int code = executer (ligne, texte);
    EXPECT_EQ (code, 0) << ligne.joinIntoString (" ") << ": " << texte;
    return code == 0;
}

/** Five seconds of the track's middle at 48 kHz in 32-bit float, 8 dB down so that the plug-in
    at unity gain leaves its peaks alone: the source every case is made from. */
bool extrait (const juce::File& source)
{
    return ffmpeg ({ "-ss", "40", "-t", "5", "-i", morceau, "-af", "volume=-8dB", "-ar", "48000", "-c:a", "pcm_f32le",
                     source.getFullPathName() });
}

/** Channel 0 of `b` summed with its others, as doubles. */
std::vector<double> mixe (const juce::AudioBuffer<float>& b)
{
    std::vector<double> v ((size_t) b.getNumSamples(), 0.0);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            v[(size_t) i] += b.getSample (c, i);
    return v;
}

/** The lag of `b` behind `a`, in samples, where their cross-correlation peaks (over every lag,
    through FFTs long enough that none wraps). */
long retard (const std::vector<double>& a, const std::vector<double>& b)
{
    size_t n = 1;
    while (n < a.size() + b.size())
        n <<= 1;
    std::vector<double> x (n, 0.0), y (n, 0.0), r (n);
    std::copy (a.begin(), a.end(), x.begin());
    std::copy (b.begin(), b.end(), y.begin());
    const size_t m = n / 2 + 1;
    auto* fx = fftw_alloc_complex (m);
    auto* fy = fftw_alloc_complex (m);
    auto px = fftw_plan_dft_r2c_1d ((int) n, x.data(), fx, FFTW_ESTIMATE);
    auto py = fftw_plan_dft_r2c_1d ((int) n, y.data(), fy, FFTW_ESTIMATE);
    auto pr = fftw_plan_dft_c2r_1d ((int) n, fy, r.data(), FFTW_ESTIMATE);
    fftw_execute (px);
    fftw_execute (py);
    for (size_t k = 0; k < m; ++k)
    {
        // Y · conj (X)
        const double re = fy[k][0] * fx[k][0] + fy[k][1] * fx[k][1];
        const double im = fy[k][1] * fx[k][0] - fy[k][0] * fx[k][1];
        fy[k][0] = re, fy[k][1] = im;
    }
    fftw_execute (pr);
    fftw_destroy_plan (px);
    fftw_destroy_plan (py);
    fftw_destroy_plan (pr);
    fftw_free (fx);
    fftw_free (fy);
    const auto pic = (size_t) (std::max_element (r.begin(), r.end()) - r.begin());
    return pic < n / 2 ? (long) pic : (long) pic - (long) n;
}

/** Whether the first bytes of a file hold `balise` (a container's or a chunk's tag). */
/** An M4A as iTunes writes it: its encoder's delay and padding told by an iTunSMPB tag alone,
    without an edit list (whose atom becomes free space), for `longueur` samples of audio after
    FFmpeg's AAC encoder's delay of 1024. */
bool commeItunes (const juce::File& f, juce::int64 longueur)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    auto* o = static_cast<char*> (m.getData());
    bool liste = false;
    for (size_t i = 4; i + 4 <= m.getSize() && ! liste; ++i)
        if (std::memcmp (o + i, "edts", 4) == 0)
            std::memcpy (o + i, "free", 4), liste = true;
    if (! liste || ! f.replaceWithData (m.getData(), m.getSize()))
        return false;
    constexpr juce::int64 retard = 1024;
    const auto remplissage = (retard + longueur + 1023) / 1024 * 1024 - retard - longueur;
    char smpb[160];
    std::snprintf (smpb, sizeof (smpb), " 00000000 %08X %08X %016llX 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000",
                   (unsigned) retard, (unsigned) remplissage, (unsigned long long) longueur);
    TagLib::MP4::File mp4 (f.getFullPathName().toRawUTF8());
    mp4.tag()->setItem ("----:com.apple.iTunes:iTunSMPB", TagLib::MP4::Item (TagLib::StringList (TagLib::String (smpb))));
    return mp4.save();
}

bool enTete (const juce::File& f, const char* balise)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    const auto* o = static_cast<const char*> (m.getData());
    const auto n = std::strlen (balise);
    for (size_t i = 0; i + n <= std::min<size_t> (m.getSize(), 256); ++i)
        if (std::memcmp (o + i, balise, n) == 0)
            return true;
    return false;
}
}

// Every format in the table reads whole: the render of each has its rate, channels and length,
// and lines up with the source to the sample (the lossy ones with their encoder's delay and
// padding removed). Against the source as ffmpeg makes it at that rate and channel count.
TEST (LectureFormats, everyFormatReadsWholeAtItsRateAndLinesUpWithItsSource)
{
    Dossier d;
    ASSERT_TRUE (extrait (d ("source.wav")));
    struct Cas
    {
        const char* nom;
        juce::StringArray options; // ffmpeg's, for the encoding
        int taux, canaux;
        const char* balise = ""; // a tag the file's header must hold, that shows it is of its kind
    };
    // clang-format off
    const Cas cas[] = {
        { "s16.wav", { "-c:a", "pcm_s16le" }, 48000, 2, "WAVE" },
        // ffmpeg writes WAVE_FORMAT_EXTENSIBLE for more than 16 bits: its tag 0xFFFE is checked below.
        { "s24.wav", { "-c:a", "pcm_s24le" }, 48000, 2, "WAVE" },
        { "s32.wav", { "-c:a", "pcm_s32le" }, 48000, 2, "WAVE" },
        { "f32.wav", { "-c:a", "pcm_f32le" }, 48000, 2, "WAVE" },
        { "f64.wav", { "-c:a", "pcm_f64le" }, 48000, 2, "WAVE" },
        { "bwf.wav", { "-c:a", "pcm_s24le", "-write_bext", "1", "-metadata", "time_reference=172800000" }, 48000, 2, "bext" },
        { "rf64.wav", { "-c:a", "pcm_s24le", "-rf64", "always" }, 48000, 2, "RF64" },
        { "w64.w64", { "-c:a", "pcm_s24le" }, 48000, 2, "riff" },
        { "aiff.aiff", { "-c:a", "pcm_s16be", "-ar", "44100" }, 44100, 2, "AIFF" },
        { "aifc.aifc", { "-c:a", "pcm_f32be" }, 48000, 2, "AIFC" },
        { "mono.flac", { "-c:a", "flac", "-ac", "1", "-ar", "44100" }, 44100, 1, "fLaC" },
        { "alac.m4a", { "-c:a", "alac" }, 48000, 2, "ftyp" },
        { "wavpack.wv", { "-c:a", "wavpack" }, 48000, 2, "wvpk" },
        { "mp3.mp3", { "-c:a", "libmp3lame", "-b:a", "192k" }, 48000, 2, "Info" },
        { "aac.m4a", { "-c:a", "aac", "-b:a", "192k" }, 48000, 2, "ftyp" },
        { "itunes.m4a", { "-c:a", "aac", "-b:a", "192k" }, 48000, 2, "ftyp" }, // made as iTunes makes one, below
        { "vorbis.ogg", { "-c:a", "libvorbis", "-q:a", "5" }, 48000, 2, "vorbis" },
        { "opus.opus", { "-c:a", "libopus", "-b:a", "128k" }, 48000, 2, "OpusHead" },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto entree = d (c.nom), reference = d ("reference.wav"), sortie = d ("sortie.wav");
        reference.deleteFile();
        sortie.deleteFile();
        juce::StringArray encodage { "-i", d ("source.wav").getFullPathName() };
        encodage.addArray (c.options);
        encodage.add (entree.getFullPathName());
        ASSERT_TRUE (ffmpeg (encodage));
        ASSERT_TRUE (enTete (entree, c.balise)) << "no " << c.balise << " in its header";
        if (juce::String (c.nom) == "itunes.m4a")
        {
            ASSERT_TRUE (commeItunes (entree, 5 * 48000));
        }
        if (juce::String (c.nom) == "s24.wav")
        {
            juce::MemoryBlock m;
            entree.loadFileAsData (m);
            ASSERT_EQ (juce::ByteOrder::littleEndianShort (static_cast<const char*> (m.getData()) + 20), 0xFFFE) << "not EXTENSIBLE";
        }
        ASSERT_TRUE (ffmpeg ({ "-i", d ("source.wav").getFullPathName(), "-ar", juce::String (c.taux), "-ac", juce::String (c.canaux),
                               "-c:a", "pcm_f32le", reference.getFullPathName() }));

        // At unity: no gain, a ceiling the source stays under.
        juce::String texte;
        EXPECT_EQ (lancerHote ({ "render", entree.getFullPathName(), sortie.getFullPathName(), "entree=0", "plafond=0" }, texte), 0) << texte;
        if (! sortie.existsAsFile())
            continue;

        juce::AudioBuffer<float> attendu, rendu;
        double tauxAttendu = 0.0, tauxRendu = 0.0;
        ASSERT_TRUE (lireFichierAudio (reference, attendu, tauxAttendu).wasOk());
        ASSERT_TRUE (lireFichierAudio (sortie, rendu, tauxRendu).wasOk());
        EXPECT_EQ (tauxRendu, (double) c.taux);
        EXPECT_EQ (rendu.getNumChannels(), c.canaux);
        EXPECT_EQ (rendu.getNumSamples(), attendu.getNumSamples()) << "samples, where the source has " << attendu.getNumSamples();
        EXPECT_EQ (retard (mixe (attendu), mixe (rendu)), 0) << "samples of lag behind the source";
    }

    // The room a lossy file's length leaves for its encoder's delay and padding is no more: an
    // MP3 cut at 60 % is still found short, and rendered as far as it goes. So is an Ogg file,
    // which tells its length only in its last page: cut inside a page, or after a whole one.
    for (const auto& [source, coupe, part] : { std::tuple { "mp3.mp3", "coupe.mp3", 0.6 }, { "vorbis.ogg", "coupe.ogg", 0.6 }, { "opus.opus", "coupe.opus", 0.6 }, { "opus.opus", "page.opus", 0.0 } })
    {
        SCOPED_TRACE (coupe);
        juce::MemoryBlock m;
        d (source).loadFileAsData (m);
        auto taille = (size_t) ((double) m.getSize() * part);
        if (part == 0.0)
        {
            // Just before the last page, at a page's boundary.
            for (taille = m.getSize() - 4; std::memcmp (static_cast<const char*> (m.getData()) + taille, "OggS", 4) != 0;)
                --taille;
        }
        d (coupe).replaceWithData (m.getData(), taille);
        d ("sortie.wav").deleteFile();
        juce::String texte;
        EXPECT_EQ (lancerHote ({ "render", d (coupe).getFullPathName(), d ("sortie.wav").getFullPathName() }, texte), 3) << texte;
        EXPECT_TRUE (texte.contains (juce::String (coupe) + " is truncated at 0:0")) << texte;
    }
}

// What the host says of a file it cannot read, in one line naming the file: the reason the
// system gave, the formats it reads, where the damage lies, the layout it does not take.
TEST (LectureFormats, anUnreadableFileIsRefusedInOneLineThatSaysWhatIsWrong)
{
    Dossier d;
    ASSERT_TRUE (extrait (d ("source.wav")));
    ASSERT_TRUE (d ("notes.txt").replaceWithText ("track list\n1. frontiers\n"));
    d ("dossier").createDirectory();
    // 5.1 from the stereo source: the layout is named.
    ASSERT_TRUE (ffmpeg ({ "-i", d ("source.wav").getFullPathName(), "-af", "pan=5.1|FL=c0|FR=c1|FC=c0|LFE=c1|BL=c0|BR=c1", "-c:a", "pcm_s16le",
                           d ("cinq.wav").getFullPathName() }));
    // A FLAC whose bytes 60 % of the way through are garbage, with good frames after them.
    ASSERT_TRUE (ffmpeg ({ "-i", d ("source.wav").getFullPathName(), "-c:a", "flac", d ("entier.flac").getFullPathName() }));
    {
        juce::MemoryBlock m;
        d ("entier.flac").loadFileAsData (m);
        auto* o = static_cast<juce::uint8*> (m.getData());
        for (size_t i = m.getSize() * 6 / 10; i < m.getSize() * 6 / 10 + 200; ++i)
            o[i] ^= 0x5a;
        d ("abime.flac").replaceWithData (m.getData(), m.getSize());
    }
    // An M4A cut before its index (which ffmpeg writes at the end).
    ASSERT_TRUE (ffmpeg ({ "-i", d ("source.wav").getFullPathName(), "-c:a", "aac", d ("entier.m4a").getFullPathName() }));
    {
        juce::MemoryBlock m;
        d ("entier.m4a").loadFileAsData (m);
        d ("coupe.m4a").replaceWithData (m.getData(), m.getSize() * 6 / 10);
    }
    struct Cas
    {
        const char* nom;
        const char* dit;
    };
    const Cas cas[] = {
        { "absent.wav", "no such file: " },
        { "dossier", "it is a folder, not an audio file" },
        { "notes.txt", "no decoder here knows its format (the host reads WAV, BWF, RF64, W64, AIFF, AIFC, FLAC, ALAC, WavPack, MP3, "
                       "AAC in M4A, Ogg Vorbis and Opus)" },
        { "cinq.wav", "only mono and stereo files can be processed; this one has 6 channels (5.1)" },
        { "abime.flac", "damaged at 0:02." },
        { "coupe.m4a", "it is QuickTime / MOV, but damaged or cut short where its header should be" },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto sortie = d ("sortie.wav");
        juce::String texte;
        EXPECT_EQ (lancerHote ({ "render", d (c.nom).getFullPathName(), sortie.getFullPathName() }, texte, hote::Format::vst3, Flux::erreurs), 1);
        texte = sansAssertions (texte).trim();
        EXPECT_TRUE (texte.contains (c.dit)) << texte;
        EXPECT_TRUE (texte.contains (d (c.nom).getFullPathName())) << "names the file: " << texte;
        EXPECT_FALSE (texte.containsChar ('\n')) << "one line: " << texte;
        EXPECT_FALSE (sortie.exists()) << "a file that cannot be read writes nothing";
        if (juce::String (c.nom) == "abime.flac")
        {
            // Where the damage begins, 60 % of the way through the bytes: in the samples, within
            // a frame or two of 60 % of the source.
            const auto position = texte.fromFirstOccurrenceOf ("(sample ", false, false).getLargeIntValue();
            EXPECT_NEAR ((double) position / 240000.0, 0.6, 0.03) << texte;
        }
    }
}
