// The loudness tags: written by `render --tags` and by the `tag` command, read back by ffprobe and
// by TagLib's own reader, their values against libebur128 over the file decoded by the ffmpeg
// CLI; the album's; the audio left as it was; a failure that leaves the original as it was.
#include "Fichiers.h"
#include "Construits.h"
#include "helpers/Ebur128.h"
#include "helpers/LocaleVirgule.h"
#include "hote/fichiers/EtiquettesSonie.h"

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tpropertymap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// A namespace of its own: the tests of this folder build as one unit.
namespace etiquettesSonie
{
const char* const musique = "/usr/share/games/asc/music/frontiers.mp3";

/** A file's tags as ffprobe prints them (its format's and its audio stream's: an Ogg file has
    them on its stream), keys in upper case: taggers differ in case, readers do not care. */
std::map<juce::String, juce::String> sonder (const juce::File& f)
{
    std::map<juce::String, juce::String> tags;
    juce::String json;
    EXPECT_EQ (executer ({ "ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", f.getFullPathName() }, json, Flux::sortie), 0)
        << json;
    const auto v = juce::JSON::parse (json);
    const auto lire = [&] (const juce::var& objet) {
        if (auto* t = objet["tags"].getDynamicObject())
            for (const auto& [cle, valeur] : t->getProperties())
                tags[cle.toString().toUpperCase()] = valeur.toString();
    };
    lire (v["format"]);
    if (auto* flux = v["streams"].getArray())
        for (const auto& s : *flux)
            lire (s);
    return tags;
}

/** The same through TagLib's generic reader, as a player built on it sees them. */
std::map<juce::String, juce::String> lireTagLib (const juce::File& f)
{
    std::map<juce::String, juce::String> tags;
    TagLib::FileRef ref (f.getFullPathName().toRawUTF8());
    EXPECT_FALSE (ref.isNull()) << f.getFullPathName();
    if (ref.isNull())
        return tags;
    for (const auto& [cle, valeurs] : ref.file()->properties())
        tags[juce::String::fromUTF8 (cle.toCString (true)).toUpperCase()] = juce::String::fromUTF8 (valeurs.toString ("|").toCString (true));
    // TagLib 1.13 maps no freeform atom of an M4A to a property but its own few: its items, then.
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (ref.file()))
        for (const auto& [cle, item] : mp4->tag()->itemMap())
            if (const auto c = juce::String::fromUTF8 (cle.toCString (true)); c.startsWith ("----:com.apple.iTunes:"))
                tags[c.fromFirstOccurrenceOf ("----:com.apple.iTunes:", false, false).toUpperCase()] = juce::String::fromUTF8 (item.toStringList().toString().toCString (true));
    return tags;
}

juce::String valeur (const std::map<juce::String, juce::String>& tags, const char* cle)
{
    return tags.count (cle) ? tags.at (cle) : juce::String ("(none)");
}

/** The file decoded by the ffmpeg CLI (another program than the host's reader, on the same
    libraries: an Opus header's gain applied as any player does). */
juce::AudioBuffer<float> decoder (const juce::File& f, double& taux)
{
    const auto wav = f.getSiblingFile (f.getFileName() + ".decode.wav");
    juce::String texte;
    EXPECT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", f.getFullPathName(), "-map", "0:a", "-c:a", "pcm_f32le", wav.getFullPathName() }, texte), 0)
        << texte;
    juce::AudioBuffer<float> signal;
    EXPECT_TRUE (lireFichierAudio (wav, signal, taux).wasOk()) << wav.getFullPathName();
    wav.deleteFile();
    return signal;
}

/** The audio stream's MD5 as ffmpeg decodes it: the same for a file whose tags alone changed. */
juce::String md5Audio (const juce::File& f)
{
    juce::String texte;
    EXPECT_EQ (executer ({ "ffmpeg", "-v", "error", "-i", f.getFullPathName(), "-map", "0:a", "-f", "md5", "-" }, texte, Flux::sortie), 0) << texte;
    return texte.trim();
}

/** What libebur128 reads of the file: its loudness (LUFS) and true peak (linear). */
struct Reference
{
    double lufs = 0.0, crete = 0.0;
};
Reference mesurer (const juce::File& f)
{
    double taux = 0.0;
    const auto signal = decoder (f, taux);
    Ebur128 m (signal, taux, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    return { m.sonie(), m.creteVraie() };
}

/** The album's loudness by libebur128, its files' blocks gated together. */
double sonieAlbum (const std::vector<juce::File>& fichiers)
{
    std::vector<std::unique_ptr<Ebur128>> mesures;
    std::vector<ebur128_state*> etats;
    for (const auto& f : fichiers)
    {
        double taux = 0.0;
        const auto signal = decoder (f, taux);
        mesures.push_back (std::make_unique<Ebur128> (signal, taux, EBUR128_MODE_I));
        etats.push_back (mesures.back()->etat);
    }
    double sonie = 0.0;
    ebur128_loudness_global_multiple (etats.data(), etats.size(), &sonie);
    return sonie;
}

/** "-3.21 dB" read back as -3.21; NaN when it is not of that form (two values of a tag twice
    written included). */
double gainLu (const juce::String& texte)
{
    const auto nombre = texte.dropLastCharacters (3);
    if (! texte.endsWith (" dB") || nombre.isEmpty() || ! nombre.containsOnly ("-0123456789."))
        return std::nan ("");
    return nombre.getDoubleValue();
}

/** The bytes of a file, to tell it untouched. */
juce::MemoryBlock octetsDe (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

// The meters differ by their gating (the plug-in's meter exact, libebur128's histogram in the
// host's report), and a tag holds two decimals: within 0.05 dB.
constexpr double toleranceGain = 0.05;
// A true peak by the same 4x oversampling, on the same decoded samples; six decimals.
constexpr double tolerancePic = 2e-6;

/** The inputs, made once: an excerpt of a real track and the same 6 dB down (an album), in every
    container that takes loudness tags, each with a title that must stay. The WAV has no INFO
    list: FFmpeg's reader shows a WAV's ID3 chunk only when it has none. */
class EtiquettesSonie : public ::testing::Test
{
protected:
    static inline Dossier* d = nullptr;
    static constexpr const char* formats[] = { "flac", "mp3", "m4a", "opus", "ogg", "wav", "aiff" };

    static void SetUpTestSuite()
    {
        d = new Dossier();
        for (const auto* e : formats)
            for (const auto& [nom, volume] : { std::pair { "fort", "0dB" }, std::pair { "doux", "-6dB" } })
            {
                juce::String texte;
                juce::StringArray ligne { "ffmpeg", "-v", "error", "-ss", "30", "-t", "5", "-i", musique, "-map_metadata", "-1", "-af",
                                          juce::String ("volume=") + volume, "-ar", "48000" };
                // The WAV without the name of its encoder in an INFO list (bitexact); the AIFF's
                // title in its ID3 chunk, where TagLib reads it.
                if (juce::String (e) == "wav")
                    ligne.addArray ({ "-fflags", "+bitexact" });
                else
                    ligne.addArray ({ "-metadata", "title=Titre", "-write_id3v2", "1" });
                ligne.add ((*d) ((juce::String (nom) + "." + e).toRawUTF8()).getFullPathName());
                ASSERT_EQ (executer (ligne, texte), 0) << texte;
            }
    }
    static void TearDownTestSuite()
    {
        delete d;
        d = nullptr;
    }

    /** A copy of an input under another name, for a test to change. */
    static juce::File copie (const juce::String& de, const juce::String& vers)
    {
        const auto f = (*d) (vers.toRawUTF8());
        EXPECT_TRUE ((*d) (de.toRawUTF8()).copyFileTo (f));
        return f;
    }

    static int etiqueter (const juce::StringArray& arguments, juce::String& texte)
    {
        juce::StringArray mots { "tag" };
        mots.addArray (arguments);
        return executerHote (mots, texte);
    }
};

// The track's gain and peak, as each container holds them, read back by both readers, equal to
// libebur128's over the decoded file; the audio and the other tags as they were.
TEST_F (EtiquettesSonie, theTagCommandsReplayGainReadsBackRightInEveryContainer)
{
    for (const auto* e : formats)
    {
        const auto f = copie (juce::String ("fort.") + e, juce::String ("rg.") + e);
        const auto audio = md5Audio (f);
        juce::String texte;
        // Twice: the second replaces the first's tags, where a tagger that only adds would
        // leave two of each.
        ASSERT_EQ (etiqueter ({ f.getFullPathName() }, texte), 0) << e << ": " << texte;
        ASSERT_EQ (etiqueter ({ f.getFullPathName() }, texte), 0) << e << ": " << texte;
        EXPECT_EQ (md5Audio (f), audio) << e << ": the audio changed";
        const auto ref = mesurer (f);
        const auto lus = lireTagLib (f);
        // FFmpeg reads a WAV's ID3 chunk; a WAV with an INFO list too shows only the list.
        for (const auto& [lecteur, tags] : { std::pair { "ffprobe", sonder (f) }, std::pair { "TagLib", lus } })
        {
            const auto gain = valeur (tags, "REPLAYGAIN_TRACK_GAIN");
            EXPECT_NEAR (gainLu (gain), -18.0 - ref.lufs, toleranceGain) << e << " by " << lecteur << ": " << gain;
            const auto pic = valeur (tags, "REPLAYGAIN_TRACK_PEAK");
            EXPECT_NEAR (pic.getDoubleValue(), ref.crete, tolerancePic) << e << " by " << lecteur << ": " << pic;
            EXPECT_TRUE (pic.containsOnly ("0123456789.") && pic.fromFirstOccurrenceOf (".", false, false).length() == 6) << pic;
            if (juce::String (e) != "wav")
            {
                EXPECT_EQ (valeur (tags, "TITLE"), "Titre") << e << " by " << lecteur;
            }
        }
        EXPECT_TRUE (texte.contains (f.getFileName() + ": REPLAYGAIN_TRACK_GAIN=" + valeur (lus, "REPLAYGAIN_TRACK_GAIN"))) << texte;
    }
}

// R128 gains in Vorbis comments, Q7.8 to -23 LUFS, and the Opus header's gain: set back to 0 by
// the command (the tags then carry it all), the file then playing 6 dB softer, as measured.
TEST_F (EtiquettesSonie, theTagCommandsR128GainsAreQ78ToMinus23AndAnOpusHeaderGainGoesTo0)
{
    for (const auto* e : { "flac", "ogg", "opus" })
    {
        const auto f = copie (juce::String ("fort.") + e, juce::String ("r128.") + e);
        const auto ref = mesurer (f);
        juce::String texte;
        ASSERT_EQ (etiqueter ({ "--tags", "r128", f.getFullPathName() }, texte), 0) << e << ": " << texte;
        for (const auto& [lecteur, tags] : { std::pair { "ffprobe", sonder (f) }, std::pair { "TagLib", lireTagLib (f) } })
        {
            const auto gain = valeur (tags, "R128_TRACK_GAIN");
            EXPECT_TRUE (gain.containsOnly ("-0123456789")) << e << ": " << gain;
            EXPECT_NEAR (gain.getIntValue(), (-23.0 - ref.lufs) * 256.0, toleranceGain * 256.0) << e << " by " << lecteur;
            EXPECT_EQ (valeur (tags, "REPLAYGAIN_TRACK_GAIN"), "(none)") << e << ": one scheme at a time";
        }
    }

    // An Opus file whose header plays it 6 dB louder: the header set by libogg, which FFmpeg's
    // decoder applies (so the page is valid and its CRC right).
    const auto f = copie ("fort.opus", "entete.opus");
    const auto avant = mesurer (f);
    {
        auto octets = octetsDe (f);
        ASSERT_EQ (hote::gainEnTeteOpus ((const char*) octets.getData(), octets.getSize()), 0);
        ASSERT_TRUE (hote::poserGainEnTeteOpus ((char*) octets.getData(), octets.getSize(), 6 * 256));
        ASSERT_TRUE (f.replaceWithData (octets.getData(), octets.getSize()));
    }
    const auto plusFort = mesurer (f);
    EXPECT_NEAR (plusFort.lufs - avant.lufs, 6.0, 0.05) << "FFmpeg's decoder did not apply the header's gain";
    juce::String texte;
    ASSERT_EQ (etiqueter ({ "--tags", "r128", f.getFullPathName() }, texte), 0) << texte;
    const auto octets = octetsDe (f);
    EXPECT_EQ (hote::gainEnTeteOpus ((const char*) octets.getData(), octets.getSize()), 0);
    EXPECT_NEAR (mesurer (f).lufs, avant.lufs, 0.05) << "the header's gain was not taken back";
    EXPECT_NEAR (valeur (sonder (f), "R128_TRACK_GAIN").getIntValue(), (-23.0 - avant.lufs) * 256.0, toleranceGain * 256.0);

    // R128 where no Vorbis comment is: refused before anything.
    const auto mp3 = copie ("fort.mp3", "r128.mp3");
    const auto octetsMp3 = octetsDe (mp3);
    EXPECT_EQ (etiqueter ({ "--tags", "r128", mp3.getFullPathName() }, texte), 2) << texte;
    EXPECT_TRUE (texte.contains ("r128.mp3") && texte.contains ("--tags replaygain")) << texte;
    EXPECT_TRUE (octetsDe (mp3) == octetsMp3);
}

// An album: the same album gain and peak on every file, from all its blocks gated together or
// from its loudest file (AES TD1008's rule).
TEST_F (EtiquettesSonie, theAlbumsGainAndPeakAreTheAlbumsByItsRule)
{
    for (const auto* e : { "flac", "mp3", "m4a" })
        for (const char* regle : { "integrated", "loudest" })
        {
            const auto fort = copie (juce::String ("fort.") + e, juce::String ("album-fort.") + e);
            const auto doux = copie (juce::String ("doux.") + e, juce::String ("album-doux.") + e);
            juce::String texte;
            ASSERT_EQ (etiqueter ({ "--album", "--album-rule", regle, fort.getFullPathName(), doux.getFullPathName() }, texte), 0) << texte;
            const auto rf = mesurer (fort), rd = mesurer (doux);
            ASSERT_GT (rf.lufs, rd.lufs + 3.0) << "the excerpts are meant 6 dB apart";
            const double album = juce::String (regle) == "loudest" ? rf.lufs : sonieAlbum ({ fort, doux });
            const auto tf = lireTagLib (fort), td = lireTagLib (doux);
            for (const auto* tags : { &tf, &td })
            {
                EXPECT_NEAR (gainLu (valeur (*tags, "REPLAYGAIN_ALBUM_GAIN")), -18.0 - album, toleranceGain) << e << " " << regle;
                EXPECT_NEAR (valeur (*tags, "REPLAYGAIN_ALBUM_PEAK").getDoubleValue(), std::max (rf.crete, rd.crete), tolerancePic) << e;
            }
            EXPECT_NEAR (gainLu (valeur (td, "REPLAYGAIN_TRACK_GAIN")), -18.0 - rd.lufs, toleranceGain) << e << ": a track keeps its own";
            EXPECT_EQ (valeur (sonder (doux), "REPLAYGAIN_ALBUM_GAIN"), valeur (td, "REPLAYGAIN_ALBUM_GAIN")) << e;
        }
}

// A file that cannot be tagged is left byte for byte as it was, with one line naming it; with
// an album, so are the others; the refusals come before any file is touched. Its permissions stay.
TEST_F (EtiquettesSonie, aFailureLeavesEveryOriginalAsItWasAndSaysWhyInOneLine)
{
    const auto bon = copie ("fort.flac", "bon.flac");
    const auto abime = (*d) ("abime.flac");
    {
        // A FLAC cut in the middle of a frame, a third of its audio gone.
        auto octets = octetsDe (bon);
        ASSERT_TRUE (abime.replaceWithData (octets.getData(), octets.getSize() * 2 / 3));
    }
    ASSERT_EQ (::chmod (bon.getFullPathName().toRawUTF8(), 0640), 0);
    const auto intact = octetsDe (bon), intactAbime = octetsDe (abime);

    struct Cas
    {
        const char* nom;
        juce::StringArray arguments;
        int code;
        const char* nomme; // what the one line names
    };
    const Cas cas[] = {
        { "a damaged file", { abime.getFullPathName() }, 1, "abime.flac" },
        { "an album with a damaged file", { "--album", bon.getFullPathName(), abime.getFullPathName() }, 1, "abime.flac" },
        { "a missing file", { bon.getFullPathName(), (*d) ("absent.flac").getFullPathName() }, 2, "absent.flac" },
        { "a file given twice", { bon.getFullPathName(), bon.getFullPathName() }, 2, "bon.flac" },
        { "--album-rule without --album", { "--album-rule", "loudest", bon.getFullPathName() }, 2, "--album" },
    };
    for (const auto& c : cas)
    {
        juce::String texte;
        EXPECT_EQ (etiqueter (c.arguments, texte), c.code) << c.nom << ": " << texte;
        EXPECT_TRUE (texte.contains (c.nomme)) << c.nom << ": " << texte;
        EXPECT_TRUE (octetsDe (bon) == intact) << c.nom << ": bon.flac changed";
        EXPECT_TRUE (octetsDe (abime) == intactAbime) << c.nom << ": abime.flac changed";
        if (c.code == 2)
        {
            EXPECT_EQ (texte.trim().indexOfChar ('\n'), -1) << c.nom << ": one line expected, got " << texte;
        }
        EXPECT_EQ (d->dossier.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << c.nom << ": a temporary is left";
    }

    // A folder the tagger may not write in, and a file it may not write in a folder it may: the
    // original stays, and the line says so. Root writes anywhere, so the command runs as nobody
    // there (as another user, the modes alone do it).
    const bool racine = ::geteuid() == 0;
    struct Ferme
    {
        const char* quoi;
        int dossier, fichier;           // as nobody, for root
        int dossierAutre, fichierAutre; // for another user, as itself
    };
    for (const auto& c : { Ferme { "a folder it may not write in", 0755, 0644, 0555, 0644 }, Ferme { "a file it may not write", 0777, 0644, 0755, 0444 } })
    {
        const auto* quoi = c.quoi;
        Dossier ferme;
        const auto f = ferme ("ferme.flac");
        ASSERT_TRUE (bon.copyFileTo (f));
        ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), (mode_t) (racine ? c.fichier : c.fichierAutre)), 0);
        ASSERT_EQ (::chmod (ferme.dossier.getFullPathName().toRawUTF8(), (mode_t) (racine ? c.dossier : c.dossierAutre)), 0);
        const auto avant = octetsDe (f);
        juce::String texte;
        juce::StringArray ligne;
        if (racine)
            ligne = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
        ligne.addArray ({ cheminHoteConstruit(), "tag", f.getFullPathName() });
        EXPECT_EQ (executer (ligne, texte), 1) << quoi << ": " << texte;
        EXPECT_TRUE (texte.contains ("ferme.flac") && texte.contains ("Permission denied") && texte.trim().indexOfChar ('\n') == -1)
            << quoi << ": " << texte;
        EXPECT_TRUE (octetsDe (f) == avant) << quoi;
        EXPECT_EQ (ferme.dossier.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << quoi << ": a temporary is left";
        ::chmod (ferme.dossier.getFullPathName().toRawUTF8(), 0755);
    }
    juce::String texte;

    // Tagged at last: the permissions it had.
    ASSERT_EQ (etiqueter ({ bon.getFullPathName() }, texte), 0) << texte;
    struct stat etat
    {};
    ASSERT_EQ (::stat (bon.getFullPathName().toRawUTF8(), &etat), 0);
    EXPECT_EQ (etat.st_mode & 07777, 0640u);
}

// `render --tags`: the output's track tags measured on it as written (a lossy codec's own peaks
// included), listed in the report; the input's stale ones gone.
TEST_F (EtiquettesSonie, aRendersTagsAreThoseOfItsOutputAsWritten)
{
    // A stale gain on the input, which the render makes wrong.
    const auto entree = (*d) ("perime.flac");
    juce::String texte;
    ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", (*d) ("fort.flac").getFullPathName(), "-metadata", "REPLAYGAIN_TRACK_GAIN=-9.99 dB",
                           entree.getFullPathName() },
                         texte),
               0)
        << texte;
    for (const auto& [e, schema, cle] : { std::tuple { "flac", "replaygain", "REPLAYGAIN_TRACK_GAIN" }, { "mp3", "replaygain", "REPLAYGAIN_TRACK_GAIN" }, { "m4a", "replaygain", "REPLAYGAIN_TRACK_GAIN" }, { "wav", "replaygain", "REPLAYGAIN_TRACK_GAIN" }, { "ogg", "replaygain", "REPLAYGAIN_TRACK_GAIN" }, { "opus", "r128", "R128_TRACK_GAIN" } })
    {
        const auto sortie = (*d) ((juce::String ("rendu.") + e).toRawUTF8());
        const auto rapport = (*d) ((juce::String ("rendu.") + e + ".json").toRawUTF8());
        ASSERT_EQ (lancerHote ({ "render", entree.getFullPathName(), sortie.getFullPathName(), "--target", "-12", "--tags", schema, "--report",
                                 rapport.getFullPathName(), "--force" },
                               texte),
                   0)
            << e << ": " << texte;
        const auto ref = mesurer (sortie);
        const auto json = juce::JSON::parse (rapport);
        EXPECT_TRUE (json["tags"]["written"].toString().contains (cle)) << e << ": " << json["tags"]["written"].toString();
        // The wav's INFO list (its title went across) hides its ID3 chunk from FFmpeg: TagLib reads it.
        const auto tags = juce::String (e) == "wav" ? lireTagLib (sortie) : sonder (sortie);
        // The same meter as the report's output, on the same decoded samples: to the roundings of both.
        const double sortieRapport = json["output"]["integratedLufs"];
        if (juce::String (schema) == "r128")
        {
            EXPECT_NEAR (valeur (tags, cle).getIntValue(), (-23.0 - ref.lufs) * 256.0, toleranceGain * 256.0) << e;
            EXPECT_NEAR (valeur (tags, cle).getIntValue(), (-23.0 - sortieRapport) * 256.0, 0.5 + 0.005 * 256.0) << e;
        }
        else
        {
            EXPECT_NEAR (gainLu (valeur (tags, cle)), -18.0 - ref.lufs, toleranceGain) << e << ": " << valeur (tags, cle);
            EXPECT_NEAR (gainLu (valeur (tags, cle)), -18.0 - sortieRapport, 0.0101) << e << ": the report's output reads " << sortieRapport;
            EXPECT_NEAR (valeur (tags, "REPLAYGAIN_TRACK_PEAK").getDoubleValue(), ref.crete, tolerancePic) << e;
        }
        EXPECT_EQ (valeur (lireTagLib (sortie), "TITLE"), "Titre") << e;
    }

    // A container that takes no R128 gain is refused before the render.
    EXPECT_EQ (lancerHote ({ "render", entree.getFullPathName(), (*d) ("non.mp3").getFullPathName(), "--target", "-12", "--tags", "r128" }, texte), 2)
        << texte;
    EXPECT_FALSE ((*d) ("non.mp3").exists());
}
}

// The tags' texts, as the schemes write them: locale-free, two decimals and " dB" for a
// ReplayGain gain, six for a peak, 1/256 dB rounded and held in 16 bits for R128.
TEST (ClesSonie, theValuesAreWrittenAsTheSchemesSpellThem)
{
    using hote::SchemaSonie;
    struct Cas
    {
        SchemaSonie schema;
        double lufs, crete;
        std::optional<double> album;
        std::vector<std::pair<juce::String, juce::String>> attendues;
    };
    // clang-format off
    const Cas cas[] = {
        { SchemaSonie::replaygain, -14.786, 0.98855349, std::nullopt, { { "REPLAYGAIN_TRACK_GAIN", "-3.21 dB" }, { "REPLAYGAIN_TRACK_PEAK", "0.988553" } } },
        { SchemaSonie::replaygain, -17.996, 1.2, std::nullopt,        { { "REPLAYGAIN_TRACK_GAIN", "0.00 dB" }, { "REPLAYGAIN_TRACK_PEAK", "1.200000" } } },
        { SchemaSonie::replaygain, -23.5, 0.25, -20.0,                { { "REPLAYGAIN_TRACK_GAIN", "5.50 dB" }, { "REPLAYGAIN_TRACK_PEAK", "0.250000" },
                                                                        { "REPLAYGAIN_ALBUM_GAIN", "2.00 dB" }, { "REPLAYGAIN_ALBUM_PEAK", "0.250000" } } },
        { SchemaSonie::r128, -14.0, 1.0, -16.0,                       { { "R128_TRACK_GAIN", "-2304" }, { "R128_ALBUM_GAIN", "-1792" } } },
        { SchemaSonie::r128, -23.001, 1.0, std::nullopt,              { { "R128_TRACK_GAIN", "0" } } },
        { SchemaSonie::r128, -200.0, 1.0, std::nullopt,               { { "R128_TRACK_GAIN", "32767" } } },
    };
    // clang-format on
    LocaleVirgule virgule;
    for (const auto& c : cas)
    {
        hote::SonieEtiquetee s { c.schema, { c.lufs, c.crete }, std::nullopt };
        if (c.album)
            s.album = hote::MesureSonie { *c.album, c.crete };
        EXPECT_EQ (hote::clesSonie (s), c.attendues) << c.lufs << " LUFS";
    }
}
