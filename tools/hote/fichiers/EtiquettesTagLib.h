#pragma once

// What reading and writing a file's tags through TagLib share: its strings, and the tables of the
// fields the containers that TagLib does not unify hold.
#include <juce_core/juce_core.h>

#include <taglib/mp4coverart.h>
#include <taglib/oggfile.h>
#include <taglib/opusfile.h>
#include <taglib/tstring.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <memory>
#include <utility>

namespace hote::etiquettes
{
inline juce::String versJuce (const TagLib::String& s) { return juce::String::fromUTF8 (s.toCString (true)); }
inline TagLib::String versTagLib (const juce::String& s) { return TagLib::String (s.toRawUTF8(), TagLib::String::UTF8); }

/** A WAV's INFO list for the texts it has a field for (the ones every broadcast tool reads). */
struct ChampInfo
{
    const char* id;
    const char* cle;
};
inline constexpr ChampInfo champsInfo[] = {
    { "INAM", "TITLE" },
    { "IART", "ARTIST" },
    { "IPRD", "ALBUM" },
    { "ICRD", "DATE" },
    { "IGNR", "GENRE" },
    { "ICMT", "COMMENT" },
    { "ICOP", "COPYRIGHT" },
    { "IPRT", "TRACKNUMBER" },
};

/** The pictures an MP4's covr atom tells apart, by their MIME types. */
inline constexpr std::pair<TagLib::MP4::CoverArt::Format, const char*> formesMp4[] = {
    { TagLib::MP4::CoverArt::JPEG, "image/jpeg" },
    { TagLib::MP4::CoverArt::PNG, "image/png" },
    { TagLib::MP4::CoverArt::BMP, "image/bmp" },
    { TagLib::MP4::CoverArt::GIF, "image/gif" },
};

/** An Ogg file opened on `flux` as the codec its stream's header names, Vorbis or Opus, whatever
    its extension says (--codec opus in a .ogg): the extension's codec is tried first. Its comment
    is `tag`; null when neither codec opens it. */
inline std::unique_ptr<TagLib::Ogg::File> ouvrirOgg (TagLib::IOStream& flux, bool opusDAbord, TagLib::Ogg::XiphComment*& tag)
{
    for (const bool opus : { opusDAbord, ! opusDAbord })
    {
        flux.seek (0);
        std::unique_ptr<TagLib::Ogg::File> f;
        if (opus)
        {
            auto* o = new TagLib::Ogg::Opus::File (&flux, false);
            tag = o->tag();
            f.reset (o);
        }
        else
        {
            auto* v = new TagLib::Ogg::Vorbis::File (&flux, false);
            tag = v->tag();
            f.reset (v);
        }
        if (f->isValid() && tag != nullptr)
            return f;
    }
    tag = nullptr;
    return nullptr;
}
}
