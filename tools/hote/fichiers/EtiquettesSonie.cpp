/*
 * Writes ReplayGain or R128 loudness tags into a complete audio file, and reads or sets the output
 * gain in an Opus header. poserEtiquettesSonie first refuses an unsuitable container or a silent
 * measure, gets its names and values from clesSonie, then opens the file with the TagLib class for
 * its kind and has poserVorbis, poserId3 or poserMp4 replace the old loudness tags, leaving the
 * other tags in place. TagLib works through a FluxEtiquettes, whose error is checked after the
 * save. The two Opus functions work on bytes in memory and share premierePage.
 */
#include "hote/fichiers/EtiquettesSonie.h"
#include "hote/fichiers/EtiquettesTagLib.h"
#include "hote/fichiers/FluxEtiquettes.h"
#include "hote/fichiers/Octets.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace hote
{
namespace
{
using namespace etiquettes;

// to_chars writes a decimal point whatever the locale. With two decimals, -0.001 comes out as
// -0.00, has no digit from 1 to 9 and loses its sign; -7.50 keeps it.
juce::String decimales (double v, int n)
{
    char texte[64];
    const auto [fin, erreur] = std::to_chars (texte, texte + sizeof (texte), v, std::chars_format::fixed, n);
    const juce::String s (texte, (size_t) (fin - texte));
    // What rounds to zero reads 0.00, not -0.00.
    return s.startsWithChar ('-') && ! s.containsAnyOf ("123456789") ? s.substring (1) : s;
}

/** A gain in the 1/256 dB of an Opus header and of R128 tags, held within their 16 bits. */
int q78 (double db)
{
    // 5 dB gives 1280 and -6.5 dB gives -1664; 200 dB would give 51200 and is held at 32767.
    return (int) std::clamp (std::lround (db * 256.0), (long) std::numeric_limits<std::int16_t>::min(),
                             (long) std::numeric_limits<std::int16_t>::max());
}

/** Whether a tag of that name is a loudness tag of either scheme (any case: taggers differ). */
bool cleSonie (const juce::String& cle)
{
    const auto c = cle.toUpperCase();
    return c.startsWith ("REPLAYGAIN_") || c.startsWith ("R128_");
}

enum class Forme
{
    vorbis,
    id3,
    mp4,
    aucune
};

Forme formeDe (const juce::File& cible)
{
    const auto e = cible.getFileExtension().toLowerCase();
    if (e == ".flac" || e == ".ogg" || e == ".oga" || e == ".opus")
        return Forme::vorbis;
    if (e == ".mp3" || e == ".wav" || e == ".bwf" || e == ".rf64" || e == ".aif" || e == ".aiff" || e == ".aifc")
        return Forme::id3;
    if (e == ".m4a" || e == ".mp4")
        return Forme::mp4;
    return Forme::aucune;
}

void poserVorbis (TagLib::Ogg::XiphComment& tag, const std::vector<std::pair<juce::String, juce::String>>& cles)
{
    // Names are gathered first, since removing a field while walking the map would break the walk.
    // Tags of both schemes go, so no gain of the other scheme outlives a change.
    juce::StringArray anciennes;
    for (const auto& [cle, _] : tag.fieldListMap())
        if (cleSonie (versJuce (cle)))
            anciennes.add (versJuce (cle));
    for (const auto& cle : anciennes)
        tag.removeFields (versTagLib (cle));
    for (const auto& [cle, valeur] : cles)
        tag.addField (versTagLib (cle), versTagLib (valeur), true);
}

void poserId3 (TagLib::ID3v2::Tag& tag, const std::vector<std::pair<juce::String, juce::String>>& cles)
{
    // TXXX is ID3v2's user text frame, its description serving as the tag's name. Frames are
    // gathered before removal, which alters the list being walked; removeFrame deletes them, and
    // addFrame takes ownership of the new ones.
    std::vector<TagLib::ID3v2::Frame*> anciennes;
    for (auto* f : tag.frameList ("TXXX"))
        if (auto* t = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*> (f); t != nullptr && cleSonie (versJuce (t->description())))
            anciennes.push_back (f);
    for (auto* f : anciennes)
        tag.removeFrame (f, true);
    for (const auto& [cle, valeur] : cles)
        tag.addFrame (new TagLib::ID3v2::UserTextIdentificationFrame (versTagLib (cle), TagLib::StringList (versTagLib (valeur)),
                                                                      TagLib::String::Latin1));
}

/** The ID3v2 version a tag is saved in: the one it was read in, so that a tagger that reads only
    2.3 still reads the file; 2.4 for a tag that is new. */
TagLib::ID3v2::Version versionId3 (const TagLib::ID3v2::Tag* tag)
{
    return tag != nullptr && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

constexpr const char* prefixeItunes = "----:com.apple.iTunes:";

// Works on iTunes free-form atoms. The name after the prefix is compared in any case but written
// in lower case, so an upper-case REPLAYGAIN_TRACK_GAIN from another tagger is removed rather than
// left beside the new one.
void poserMp4 (TagLib::MP4::Tag& tag, const std::vector<std::pair<juce::String, juce::String>>& cles)
{
    juce::StringArray anciennes;
    for (const auto& [cle, _] : tag.itemMap())
        if (const auto c = versJuce (cle); c.startsWith (prefixeItunes) && cleSonie (c.fromFirstOccurrenceOf (prefixeItunes, false, false)))
            anciennes.add (c);
    for (const auto& c : anciennes)
        tag.removeItem (versTagLib (c));
    for (const auto& [cle, valeur] : cles)
        tag.setItem (versTagLib (prefixeItunes + cle.toLowerCase()), TagLib::MP4::Item (TagLib::StringList (versTagLib (valeur))));
}

/** The first page of the buffer through libogg, CRC checked: its header and body, or false. */
bool premierePage (ogg_sync_state& sync, const char* octets, size_t n, ogg_page& page)
{
    // The bytes are copied into libogg's own buffer; page.header and page.body point into it and
    // hold until ogg_sync_clear. `n` must cover the whole first page, or pageseek asks for more
    // and the answer is false.
    char* tampon = ogg_sync_buffer (&sync, (long) n);
    if (tampon == nullptr)
        return false;
    std::memcpy (tampon, octets, n);
    ogg_sync_wrote (&sync, (long) n);
    // The page must start the buffer: a skip would mean bytes before it, which no Ogg file has.
    return ogg_sync_pageseek (&sync, &page) > 0 && page.header == (unsigned char*) tampon && ogg_page_bos (&page) != 0
           && page.body_len >= 19 && std::memcmp (page.body, "OpusHead", 8) == 0;
}
}

const char* nomSchema (SchemaSonie schema)
{
    return schema == SchemaSonie::r128 ? "r128" : "replaygain";
}

std::optional<SchemaSonie> lireSchema (const juce::String& nom)
{
    // Compares with nomSchema's own words, so reading and naming cannot drift apart. Case counts;
    // an unknown name gives nullopt.
    for (const auto s : { SchemaSonie::replaygain, SchemaSonie::r128 })
        if (nom == nomSchema (s))
            return s;
    return std::nullopt;
}

// A gain is the reference less the measure: a track 2 dB louder than its reference gets -512 in
// R128 and -2.00 dB in ReplayGain. The R128 branch writes no peak, and the album's keys are added
// when an album was measured.
std::vector<std::pair<juce::String, juce::String>> clesSonie (const SonieEtiquetee& s)
{
    std::vector<std::pair<juce::String, juce::String>> cles;
    if (s.schema == SchemaSonie::r128)
    {
        cles.push_back ({ "R128_TRACK_GAIN", juce::String (q78 (referenceR128 - s.piste.lufs)) });
        if (s.album)
            cles.push_back ({ "R128_ALBUM_GAIN", juce::String (q78 (referenceR128 - s.album->lufs)) });
        return cles;
    }
    const auto poser = [&] (const char* quoi, const MesureSonie& m) {
        cles.push_back ({ juce::String ("REPLAYGAIN_") + quoi + "_GAIN", decimales (referenceReplayGain - m.lufs, 2) + " dB" });
        cles.push_back ({ juce::String ("REPLAYGAIN_") + quoi + "_PEAK", decimales (m.crete, 6) });
    };
    poser ("TRACK", s.piste);
    if (s.album)
        poser ("ALBUM", *s.album);
    return cles;
}

// An empty string means accepted. poserEtiquettesSonie asks before it opens the file, so a refusal
// leaves the file untouched.
juce::String refusSchema (SchemaSonie schema, const juce::File& cible)
{
    const auto forme = formeDe (cible);
    const auto nom = cible.getFileExtension().substring (1).toUpperCase();
    if (forme == Forme::aucune)
        return nom + " takes no loudness tags: they go in FLAC, Ogg, Opus, MP3, M4A, WAV and AIFF files";
    if (schema == SchemaSonie::r128 && forme != Forme::vorbis)
        return "R128 gains go in Vorbis comments (FLAC, Ogg Vorbis, Opus), which " + nom + " has not: use --tags replaygain";
    return {};
}

juce::Result poserEtiquettesSonie (const juce::File& fichier, const juce::File& cible, const SonieEtiquetee& sonie, BilanEtiquettes& bilan)
{
    if (const auto refus = refusSchema (sonie.schema, cible); refus.isNotEmpty())
        return juce::Result::fail (cible.getFullPathName() + ": " + refus);
    // Silence measures as minus infinity, which would make an infinite gain.
    if (! std::isfinite (sonie.piste.lufs) || (sonie.album && ! std::isfinite (sonie.album->lufs)))
        return juce::Result::fail (cible.getFullPathName() + ": no loudness to tag: it is silent");
    const auto cles = clesSonie (sonie);
    const auto extension = cible.getFileExtension().toLowerCase();
    // Declared before the TagLib files, which keep a pointer to it, so that it is destroyed after
    // them.
    FluxEtiquettes flux (octets (fichier.getFullPathName()));
    const auto echec = [&] {
        if (flux.getErreur() != 0)
            return juce::Result::fail ("cannot write " + cible.getFullPathName() + ": " + juce::String (std::strerror (flux.getErreur())));
        return juce::Result::fail ("cannot write the loudness tags of " + cible.getFullPathName() + ": TagLib cannot read it as "
                                   + extension.substring (1).toUpperCase());
    };
    if (! flux.isOpen())
        return echec();
    bool ok = false;
    if (extension == ".flac")
    {
        // The last argument skips the audio properties, which tagging does not need; xiphComment
        // (true) makes a comment where there is none.
        TagLib::FLAC::File f (&flux, TagLib::ID3v2::FrameFactory::instance(), false);
        if (! f.isValid())
            return echec();
        poserVorbis (*f.xiphComment (true), cles);
        ok = f.save();
    }
    else if (formeDe (cible) == Forme::vorbis)
    {
        // The header of the stream, not the extension, says which codec an Ogg file holds.
        TagLib::Ogg::XiphComment* tag = nullptr;
        const auto f = etiquettes::ouvrirOgg (flux, extension == ".opus", tag);
        if (f == nullptr)
            return echec();
        poserVorbis (*tag, cles);
        ok = f->save();
    }
    else if (extension == ".mp3")
    {
        TagLib::MPEG::File f (&flux, TagLib::ID3v2::FrameFactory::instance(), false);
        if (! f.isValid())
            return echec();
        // Read before ID3v2Tag (true), which creates a missing tag: a file with none gets 2.4, one
        // read as 2.3 stays 2.3.
        const auto version = versionId3 (f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
        poserId3 (*f.ID3v2Tag (true), cles);
        // The other tags an MP3 may carry (ID3v1, APE) stay as they are.
        ok = f.save (TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate);
    }
    else if (extension == ".m4a" || extension == ".mp4")
    {
        TagLib::MP4::File f (&flux, false);
        if (! f.isValid() || f.tag() == nullptr)
            return echec();
        poserMp4 (*f.tag(), cles);
        ok = f.save();
    }
    else if (extension == ".aif" || extension == ".aiff" || extension == ".aifc")
    {
        TagLib::RIFF::AIFF::File f (&flux, false);
        if (! f.isValid())
            return echec();
        const auto version = versionId3 (f.hasID3v2Tag() ? f.tag() : nullptr);
        poserId3 (*f.tag(), cles);
        ok = f.save (version);
    }
    else
    {
        // A WAV: in its ID3 chunk, which players and FFmpeg read; its INFO list has no field for them.
        TagLib::RIFF::WAV::File f (&flux, false);
        if (! f.isValid())
            return echec();
        const auto version = versionId3 (f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
        poserId3 (*f.ID3v2Tag(), cles);
        ok = f.save (TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, version);
    }
    // TagLib's block writes return nothing, so save can answer true over a failed write; the
    // stream remembers it.
    if (! ok || flux.getErreur() != 0)
        return echec();
    for (const auto& [cle, _] : cles)
        bilan.ecrites.addIfNotAlreadyThere (cle);
    return juce::Result::ok();
}

// OpusHead holds its output gain at bytes 16 and 17, low byte first and signed: 00 FE reads as
// 0xFE00, which is -512 or -2 dB. Bytes that do not start with a valid Opus page give nullopt.
std::optional<int> gainEnTeteOpus (const char* octets, size_t n)
{
    ogg_sync_state sync;
    ogg_sync_init (&sync);
    ogg_page page;
    std::optional<int> gain;
    if (premierePage (sync, octets, n, page))
        gain = (std::int16_t) (page.body[16] | (page.body[17] << 8));
    ogg_sync_clear (&sync);
    return gain;
}

// Changes `octets` in place, and leaves them alone when no Opus page starts them. True means the
// gain was read back.
bool poserGainEnTeteOpus (char* octets, size_t n, std::int16_t gain)
{
    ogg_sync_state sync;
    ogg_sync_init (&sync);
    ogg_page page;
    bool ok = premierePage (sync, octets, n, page);
    if (ok)
    {
        // The page's header and body as libogg found them, in its own buffer: set there, with the
        // CRC done again, then copied back over the same bytes (the page keeps its length).
        page.body[16] = (unsigned char) ((std::uint16_t) gain & 0xff);
        // The unsigned cast keeps the bits, so that -512 splits into 0x00 and 0xFE.
        page.body[17] = (unsigned char) ((std::uint16_t) gain >> 8);
        // The checksum covers header and body and sits in the header, so it is computed after the
        // gain is set, and the header is copied back with the body.
        ogg_page_checksum_set (&page);
        std::memcpy (octets, page.header, (size_t) page.header_len);
        std::memcpy (octets + page.header_len, page.body, (size_t) page.body_len);
    }
    ogg_sync_clear (&sync);
    // Read back as any reader would: a CRC that does not hold loses the page.
    return ok && gainEnTeteOpus (octets, n) == gain;
}
}
