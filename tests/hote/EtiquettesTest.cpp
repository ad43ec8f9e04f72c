// The tags a render carries from its input to its output: renders of a real track's excerpt
// tagged by the ffmpeg CLI, read back by ffprobe (a reader of its own); the lossy containers the
// writer does not make yet, tagged directly; the bext keys handed to a writer; a tag write that
// fails, which leaves nothing.
#include "Fichiers.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Etiquettes.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const char* const musique = "/usr/share/games/asc/music/frontiers.mp3";
// A basic UMID (SMPTE 330M: 32 bytes, the 13th 0x13), in the form FFmpeg prints and takes.
const juce::String umid = "0x060A2B340101010501010D43130000000102030405060708090A0B0C0D0E0F10";
const juce::String titre = juce::String::fromUTF8 ("T\xc3\xabst title"); // not ASCII, as names are

/** The tags of a file as ffprobe prints them (its format's and its audio's, keys in lower case:
    an Ogg file has them on its stream), and whether it holds an attached picture. */
struct Lues
{
    std::map<juce::String, juce::String> tags;
    bool image = false;
    juce::String texte;
    juce::String operator() (const juce::String& cle) const { return tags.count (cle) ? tags.at (cle) : juce::String ("(none)"); }
};

Lues sonder (const juce::File& f)
{
    Lues l;
    juce::String json;
    EXPECT_EQ (executer ({ "ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", f.getFullPathName() }, json, Flux::sortie), 0)
        << json;
    l.texte = json;
    const auto v = juce::JSON::parse (json);
    const auto lire = [&] (const juce::var& objet) {
        if (auto* tags = objet["tags"].getDynamicObject())
            for (const auto& [cle, valeur] : tags->getProperties())
                l.tags[cle.toString().toLowerCase()] = valeur.toString();
    };
    lire (v["format"]);
    if (auto* flux = v["streams"].getArray())
        for (const auto& s : *flux)
        {
            if (s["codec_type"].toString() == "audio")
                lire (s);
            if ((int) s["disposition"]["attached_pic"] == 1)
                l.image = true;
        }
    return l;
}

/** The inputs, made once from the track: a FLAC with tags, stale loudness tags and a cover, and
    a BWF whose bext chunk has a time reference past 32 bits (some 30 days at 48 kHz), as a 32-bit
    slip would cut. */
class Etiquettes : public ::testing::Test
{
protected:
    static inline Dossier* d = nullptr;

    static void SetUpTestSuite()
    {
        d = new Dossier();
        juce::String texte;
        // clang-format off
        ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-ss", "30", "-t", "4", "-i", musique,
                               "-f", "lavfi", "-i", "color=c=red:s=64x64:d=1", "-map", "0:a", "-map", "1:v", "-frames:v", "1",
                               "-c:v", "mjpeg", "-disposition:v", "attached_pic", "-ar", "44100", "-c:a", "flac",
                               "-metadata", "title=" + titre, "-metadata", "artist=Artiste", "-metadata", "album=Album",
                               "-metadata", "album_artist=Album Artist", "-metadata", "track=3/12", "-metadata", "disc=1/2",
                               "-metadata", "date=2024", "-metadata", "genre=Electronic", "-metadata", "ISRC=FRXXX2400001",
                               "-metadata", "comment=Commentaire", "-metadata", "copyright=(C) 2024 Label",
                               "-metadata", "REPLAYGAIN_TRACK_GAIN=-7.50 dB", "-metadata", "REPLAYGAIN_TRACK_PEAK=0.98",
                               "-metadata", "R128_TRACK_GAIN=-1234", (*d) ("tags.flac").getFullPathName() }, texte), 0) << texte;
        ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-ss", "30", "-t", "4", "-i", musique, "-ar", "48000", "-c:a", "pcm_s24le",
                               "-write_bext", "1", "-metadata", "time_reference=123456789012", "-metadata", "umid=" + umid, "-metadata", "description=Scene 4",
                               "-metadata", "originator=Studio", "-metadata", "originator_reference=REF123",
                               "-metadata", "origination_date=2024-05-06", "-metadata", "origination_time=10:11:12",
                               "-metadata", "coding_history=A=PCM,F=48000,W=24,M=stereo,T=recorder\r\n", "-metadata", "title=Titre",
                               (*d) ("bwf.wav").getFullPathName() }, texte), 0) << texte;
        // The same tags and cover in the ID3v2 chunk of an AIFF (an MP3's tag; the reader cuts an
        // MP3's length short until it reads its gapless header) and the atoms of an M4A (whose
        // muxer writes no ISRC nor loudness tags).
        ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-i", (*d) ("tags.flac").getFullPathName(), "-map", "0", "-c:v", "copy",
                               "-c:a", "pcm_s16be", "-write_id3v2", "1", "-id3v2_version", "4", (*d) ("tags.aiff").getFullPathName() }, texte), 0) << texte;
        ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-i", (*d) ("tags.flac").getFullPathName(), "-map", "0", "-c:v", "copy",
                               "-c:a", "aac", (*d) ("tags.m4a").getFullPathName() }, texte), 0) << texte;
        // clang-format on
    }
    static void TearDownTestSuite()
    {
        delete d;
        d = nullptr;
    }

    /** Renders `entree` to `sortie` in the scratch folder, with a report; its JSON. */
    static juce::var rendre (const char* entree, const char* sortie, juce::StringArray plus = {})
    {
        juce::StringArray mots { "render", (*d) (entree).getFullPathName(), (*d) (sortie).getFullPathName(), "--target", "-14",
                                 "--report", (*d) (sortie).getFullPathName() + ".json" };
        // A lossy codec takes the plug-in's floats: a depth is for the lossless containers.
        if (! juce::File ((*d) (sortie)).hasFileExtension ("mp3;m4a;opus;ogg"))
            mots.addArray ({ "--bits", "24" });
        mots.addArray (plus);
        mots.add ("--force"); // an output of another input's case

        juce::String texte;
        EXPECT_EQ (lancerHote (mots, texte), 0) << texte;
        return juce::JSON::parse (juce::File ((*d) (sortie).getFullPathName() + ".json"));
    }
};

// clang-format off
struct Cas
{
    const char* sortie;
    bool image;                              // the container takes a picture
    std::vector<const char*> cles;           // what ffprobe must read, as the input has it
    std::vector<const char*> options = {};   // Opus encodes at 48 kHz, not the inputs' 44.1
};
// FFmpeg reads a WAV's INFO list and passes over its ID3 chunk when there is one: what INFO has
// no field for (album artist, disc, ISRC) is checked where its reader reads it.
const Cas cas[] = {
    { "sortie.flac", true, { "title", "artist", "album", "album_artist", "track", "disc", "date", "genre", "isrc", "comment", "copyright" } },
    { "sortie.wav", false, { "title", "artist", "album", "track", "date", "genre", "comment", "copyright" } },
    { "sortie.aiff", false, { "title", "artist", "album", "album_artist", "track", "disc", "date", "genre", "tsrc", "comment", "copyright" } },
    { "sortie.mp3", true, { "title", "artist", "album", "album_artist", "track", "disc", "date", "genre", "tsrc", "comment", "copyright" } },
    { "sortie.m4a", true, { "title", "artist", "album", "album_artist", "track", "disc", "date", "genre", "comment", "copyright" } },
    { "sortie.opus", true, { "title", "artist", "album", "album_artist", "track", "disc", "date", "genre", "isrc", "comment", "copyright" }, { "--rate", "48000" } },
    { "sortie.ogg", true, { "title", "artist", "album", "album_artist", "track", "disc", "date", "genre", "isrc", "comment", "copyright" } },
};
// clang-format on
}

// Every text of a tagged FLAC, AIFF (ID3v2) or M4A reaches each output format, its cover where the
// container takes one; the loudness tags, stale once the level has changed, reach none, and the
// report says so.
TEST_F (Etiquettes, taggedFilesKeepTheirTagsThroughEveryOutputFormat)
{
    for (const auto* nomEntree : { "tags.flac", "tags.aiff", "tags.m4a" })
    {
        SCOPED_TRACE (nomEntree);
        const auto entree = sonder ((*d) (nomEntree));
        ASSERT_TRUE (entree.image && entree.tags.count ("title") && entree.tags.count ("album_artist")) << entree.texte;
        const bool sonieEntree = entree.tags.count ("replaygain_track_gain") > 0;
        for (const auto& c : cas)
        {
            SCOPED_TRACE (c.sortie);
            const auto rapport = rendre (nomEntree, c.sortie, juce::StringArray (c.options.data(), (int) c.options.size()));
            const auto lues = sonder ((*d) (c.sortie));
            for (const juce::String cle : c.cles)
            {
                const auto cleEntree = cle == "tsrc" ? juce::String ("isrc") : cle; // ID3's ISRC frame as FFmpeg names it
                if (entree.tags.count (cleEntree))
                {
                    EXPECT_EQ (lues (cle), entree.tags.at (cleEntree)) << cle << "\n"
                                                                       << lues.texte;
                }
            }
            // An MP3's own LAME header names its writer, bit-exact: "Lavf", with no version; the
            // input's encoder tag, with its version, must not come across.
            for (const auto& [cle, valeur] : lues.tags)
                EXPECT_FALSE (cle.containsIgnoreCase ("replaygain") || cle.containsIgnoreCase ("r128") || (valeur.startsWith ("Lavf") && valeur != "Lavf"))
                    << cle << "=" << valeur << " came across";
            // FFmpeg shows the cover of an Ogg file among its comments, not as a stream.
            EXPECT_EQ (lues.image || lues.texte.contains ("METADATA_BLOCK_PICTURE"), c.image) << lues.texte;

            const auto ecrites = rapport["tags"]["written"].toString(), ecartees = rapport["tags"]["dropped"].toString();
            EXPECT_TRUE (ecrites.contains ("TITLE") && ecrites.contains ("ALBUMARTIST")) << ecrites;
            if (sonieEntree)
            {
                EXPECT_TRUE (ecartees.contains ("REPLAYGAIN_TRACK_GAIN (loudness)") && ecartees.contains ("R128_TRACK_GAIN (loudness)"))
                    << ecartees;
            }
            EXPECT_EQ (ecrites.contains ("picture"), c.image) << ecrites;
            EXPECT_EQ (ecartees.contains ("picture"), ! c.image) << ecartees;
        }
    }
}

// A BWF's bext chunk reaches a WAV output with its time reference to the sample and its coding
// history ending in this render's line; a FLAC or AIFF output, which has no bext chunk, keeps
// the time reference as a text.
TEST_F (Etiquettes, aBroadcastWaveKeepsItsTimeReferenceExactly)
{
    for (const auto* sortie : { "bwf-sortie.wav", "bwf-sortie.flac", "bwf-sortie.aiff" })
    {
        SCOPED_TRACE (sortie);
        const auto rapport = rendre ("bwf.wav", sortie);
        const auto lues = sonder ((*d) (sortie));
        EXPECT_EQ (lues ("title"), "Titre") << lues.texte;
        if (juce::String (sortie).endsWith (".wav"))
        {
            EXPECT_EQ (lues ("time_reference"), "123456789012") << lues.texte;
            EXPECT_EQ (lues ("comment"), "Scene 4") << lues.texte;   // FFmpeg's name for the description
            EXPECT_EQ (lues ("encoded_by"), "Studio") << lues.texte; // and for the originator
            EXPECT_EQ (lues ("originator_reference"), "REF123") << lues.texte;
            EXPECT_EQ (lues ("umid"), umid) << lues.texte;
            EXPECT_EQ (lues ("date"), "2024-05-06") << lues.texte;
            EXPECT_EQ (lues ("creation_time"), "10:11:12") << lues.texte;
            EXPECT_EQ (lues ("coding_history"), "A=PCM,F=48000,W=24,M=stereo,T=recorder\r\nA=PCM,F=48000,W=24,M=stereo,T=Orvane " ORVANE_VERSION
                                                " true-peak limiter\r\n")
                << lues.texte;
            EXPECT_TRUE (rapport["tags"]["written"].toString().contains ("bext")) << rapport["tags"]["written"].toString();
        }
        else
        {
            EXPECT_EQ (lues ("time_reference"), "123456789012") << lues.texte;
            EXPECT_TRUE (rapport["tags"]["dropped"].toString().contains ("bext")) << rapport["tags"]["dropped"].toString();
        }
    }
}

// --no-tags leaves no text, no cover and no bext chunk on any output.
TEST_F (Etiquettes, noTagsLeavesNone)
{
    for (const auto& [entree, sortie] : { std::pair { "tags.flac", "nu.flac" }, { "tags.flac", "nu.wav" }, { "tags.flac", "nu.aiff" }, { "bwf.wav", "nu-bwf.wav" } })
    {
        SCOPED_TRACE (sortie);
        const auto rapport = rendre (entree, sortie, { "--no-tags" });
        const auto lues = sonder ((*d) (sortie));
        EXPECT_TRUE (lues.tags.empty()) << lues.texte;
        EXPECT_FALSE (lues.image) << lues.texte;
        EXPECT_EQ (rapport["tags"]["written"].toString(), "");
    }

    // A batch hands the option to the child that renders each file.
    juce::String texte;
    ASSERT_EQ (lancerHote ({ "render", (*d) ("tags.flac").getFullPathName(), "-o", (*d) ("lot").getFullPathName(), "--no-tags" }, texte), 0)
        << texte;
    const auto lues = sonder ((*d) ("lot").getChildFile ("tags.flac"));
    EXPECT_TRUE (lues.tags.empty() && ! lues.image) << lues.texte;
}

// Lossy files another encoder made take the same tags in place, as a render's are tagged once
// their audio is complete; the stale tags that encoder left go.
TEST_F (Etiquettes, lossyContainersTakeTheTagsAndTheirCover)
{
    const auto etiquettes = hote::lireEtiquettes ((*d) ("tags.flac"));
    ASSERT_TRUE (etiquettes.pochette.has_value());
    for (const auto& [nom, codec] : { std::pair { "l.mp3", "libmp3lame" }, { "l.m4a", "aac" }, { "l.opus", "libopus" }, { "l.ogg", "libvorbis" } })
    {
        SCOPED_TRACE (nom);
        const auto f = (*d) (nom);
        juce::String texte;
        ASSERT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", (*d) ("bwf.wav").getFullPathName(), "-c:a", codec, "-metadata",
                               "REPLAYGAIN_TRACK_GAIN=-3 dB", "-metadata", "title=Stale", f.getFullPathName() },
                             texte),
                   0)
            << texte;
        hote::BilanEtiquettes bilan;
        ASSERT_TRUE (hote::ecrireEtiquettes (f, f, etiquettes, bilan).wasOk());
        const auto lues = sonder (f);
        EXPECT_EQ (lues ("title"), titre) << lues.texte;
        EXPECT_EQ (lues ("artist"), "Artiste") << lues.texte;
        EXPECT_EQ (lues ("album_artist"), "Album Artist") << lues.texte;
        for (const auto& [cle, valeur] : lues.tags)
            EXPECT_FALSE (cle.containsIgnoreCase ("replaygain")) << cle << " stayed";
        EXPECT_TRUE (bilan.ecrites.contains ("picture")) << bilan.ecrites.joinIntoString ("; ");
        // FFmpeg shows the cover of an MP3 and an M4A as a stream; that of an Ogg file it leaves
        // among the comments.
        if (juce::String (nom).endsWith (".mp3") || juce::String (nom).endsWith (".m4a"))
            EXPECT_TRUE (lues.image) << lues.texte;
        else
            EXPECT_TRUE (lues.texte.contains ("METADATA_BLOCK_PICTURE") || lues.image) << lues.texte;
    }
}

// A tag write that fails fails the output, and leaves nothing under its name nor beside it.
TEST_F (Etiquettes, aTagWriteThatFailsLeavesNothing)
{
    Dossier ici;
    const auto sortie = ici ("rien.flac");
    const auto echec = [&] (const juce::File&) { return juce::Result::fail ("cannot write the tags of " + sortie.getFullPathName()); };
    hote::DemandeSortie demande;
    demande.bits = 16;
    const auto r = hote::ecrireAudio (
        nullptr, sortie, 44100.0, 2, demande, {}, [] (hote::Encodeur& encodeur) {
        std::vector<float> silence (4410, 0.0f);
        const float* canaux[2] = { silence.data(), silence.data() };
        hote::EcritureEchantillons ecriture (encodeur, hote::ModeDither::tpdf, 44100.0, 1, 2, 4410);
        return ecriture.ecrire (canaux, 4410) ? juce::Result::ok() : juce::Result::fail ("write"); }, echec);
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (ici.dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
    EXPECT_EQ (ici.dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "a temporary was left";

    // A file that is not of its name's container cannot be tagged, and says so.
    const auto faux = ici ("faux.flac");
    ASSERT_TRUE (faux.replaceWithText ("not audio"));
    hote::Etiquettes e;
    e.textes.push_back ({ "TITLE", juce::StringArray ("x") });
    hote::BilanEtiquettes bilan;
    EXPECT_EQ (hote::ecrireEtiquettes (faux, faux, e, bilan).getErrorMessage(), "cannot write the tags of " + faux.getFullPathName());
}

// The bext chunk as the key/values a writer on FFmpeg sets, for its WAV muxer's write_bext.
TEST (EtiquettesBext, theBextChunkBecomesFfmpegsKeys)
{
    hote::Bext plein;
    plein.description = "Scene 4";
    plein.originator = "Studio";
    plein.referenceOriginator = "REF123";
    plein.dateOrigine = "2024-05-06";
    plein.heureOrigine = "10:11:12";
    plein.referenceTemps = 123456789;
    plein.umid = "0x060A2B340101010501010D4313000000";
    plein.historique = "A=PCM,F=48000,W=24,M=stereo,T=recorder";
    hote::Bext grand; // past 2^63: the writers read it signed
    grand.referenceTemps = (std::uint64_t (1) << 63) + 5;
    auto finie = plein; // a history whose last line ends already
    finie.historique = "A=PCM,F=48000,W=24,M=stereo,T=recorder\r\n";
    const juce::String ligne = "A=PCM,F=44100,W=16,M=stereo,T=Orvane";
    const hote::MetadonneesConteneur attendues = {
        { "description", "Scene 4" },
        { "originator", "Studio" },
        { "originator_reference", "REF123" },
        { "origination_date", "2024-05-06" },
        { "origination_time", "10:11:12" },
        { "time_reference", "123456789" },
        { "umid", "0x060A2B340101010501010D4313000000" },
        { "coding_history", "A=PCM,F=48000,W=24,M=stereo,T=recorder\r\nA=PCM,F=44100,W=16,M=stereo,T=Orvane\r\n" },
    };
    struct Ligne
    {
        std::optional<hote::Bext> bext;
        hote::MetadonneesConteneur cles;
    };
    const Ligne lignes[] = {
        { plein, attendues },
        { grand, { { "time_reference", "-9223372036854775803" }, { "coding_history", "A=PCM,F=44100,W=16,M=stereo,T=Orvane\r\n" } } },
        { finie, attendues },
        { std::nullopt, {} },
    };
    for (const auto& l : lignes)
    {
        hote::Etiquettes e;
        e.bext = l.bext;
        EXPECT_EQ (hote::clesBext (e, ligne), l.cles);
    }
    EXPECT_EQ (hote::ligneHistorique (44100.0, 16, 2), "A=PCM,F=44100,W=16,M=stereo,T=Orvane " ORVANE_VERSION " true-peak limiter");
    EXPECT_EQ (hote::ligneHistorique (48000.0, 24, 1), "A=PCM,F=48000,W=24,M=mono,T=Orvane " ORVANE_VERSION " true-peak limiter");
}
