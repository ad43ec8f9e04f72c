#include "hote/fichiers/Etiquettes.h"
#include "hote/fichiers/EtiquettesTagLib.h"
#include "hote/fichiers/FluxEtiquettes.h"
#include "hote/fichiers/Octets.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstring>
#include <memory>

namespace hote
{
namespace
{
using namespace etiquettes;

/** The texts TagLib is to write, by name. */
TagLib::PropertyMap proprietes (const Etiquettes& e)
{
    TagLib::PropertyMap p;
    for (const auto& [cle, valeurs] : e.textes)
    {
        TagLib::StringList l;
        for (const auto& v : valeurs)
            l.append (versTagLib (v));
        p.insert (versTagLib (cle), l);
    }
    return p;
}

TagLib::FLAC::Picture* imageFlac (const Pochette& p)
{
    auto* i = new TagLib::FLAC::Picture();
    i->setType (TagLib::FLAC::Picture::FrontCover);
    i->setMimeType (versTagLib (p.mime));
    i->setDescription (versTagLib (p.description));
    i->setData (TagLib::ByteVector ((const char*) p.octets.getData(), (unsigned) p.octets.getSize()));
    return i;
}

/** What a tag of a container did not take, from what TagLib's setProperties gives back. */
void noterRefus (const TagLib::PropertyMap& refusees, const juce::String& conteneur, BilanEtiquettes& bilan)
{
    for (const auto& [cle, valeurs] : refusees)
        bilan.ecartees.add (versJuce (cle) + " (" + conteneur + " has no field for it)");
}

void noterEcrites (const TagLib::PropertyMap& ecrites, BilanEtiquettes& bilan)
{
    for (const auto& [cle, valeurs] : ecrites)
        bilan.ecrites.addIfNotAlreadyThere (versJuce (cle));
}

template <typename Tag>
void poserTextes (Tag& tag, const TagLib::PropertyMap& voulues, const juce::String& conteneur, BilanEtiquettes& bilan)
{
    const auto refusees = tag.setProperties (voulues);
    noterRefus (refusees, conteneur, bilan);
    noterEcrites (tag.properties(), bilan);
}

void poserApic (TagLib::ID3v2::Tag& tag, const Pochette& p)
{
    auto* i = new TagLib::ID3v2::AttachedPictureFrame();
    i->setType (TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    i->setMimeType (versTagLib (p.mime));
    i->setDescription (versTagLib (p.description));
    i->setPicture (TagLib::ByteVector ((const char*) p.octets.getData(), (unsigned) p.octets.getSize()));
    tag.addFrame (i);
}
}

juce::Result ecrireEtiquettes (const juce::File& fichier, const juce::File& cible, const Etiquettes& e, BilanEtiquettes& bilan)
{
    bilan = {};
    bilan.ecartees = e.ecartees;
    const auto chemin = octets (fichier.getFullPathName());
    const auto extension = cible.getFileExtension().toLowerCase();
    const bool wav = extension == ".wav" || extension == ".bwf" || extension == ".rf64";
    auto voulues = proprietes (e);
    // Where there is no bext chunk, the time reference that places the file still goes, as the
    // text editing tools read it from a FLAC or an Ogg file.
    if (e.bext && ! wav)
        voulues.insert ("TIME_REFERENCE", TagLib::StringList (TagLib::String (std::to_string (e.bext->referenceTemps), TagLib::String::UTF8)));
    // Every byte goes through a stream that checks it: TagLib's save says whether it could lay
    // the tags out, the stream whether the system took them.
    FluxEtiquettes flux (chemin);
    const auto echec = [&] {
        if (flux.getErreur() != 0)
            return juce::Result::fail ("cannot write " + cible.getFullPathName() + ": " + juce::String (std::strerror (flux.getErreur())));
        return juce::Result::fail ("cannot write the tags of " + cible.getFullPathName());
    };
    if (! flux.isOpen())
        return echec();
    bool pochettePosee = false;
    bool ok = false;

    if (extension == ".flac")
    {
        TagLib::FLAC::File f (&flux, TagLib::ID3v2::FrameFactory::instance(), false);
        if (! f.isValid())
            return echec();
        f.removePictures();
        poserTextes (*f.xiphComment (true), voulues, "FLAC", bilan);
        if (e.pochette)
        {
            f.addPicture (imageFlac (*e.pochette));
            pochettePosee = true;
        }
        ok = f.save();
    }
    else if (extension == ".ogg" || extension == ".opus")
    {
        // An Ogg file holds Vorbis or Opus whatever its extension (--codec opus in a .ogg): the
        // one whose header the file has is the one that opens it.
        TagLib::Ogg::XiphComment* tag = nullptr;
        const auto f = etiquettes::ouvrirOgg (flux, extension == ".opus", tag);
        if (f == nullptr)
            return echec();
        tag->removeAllPictures();
        poserTextes (*tag, voulues, "Ogg", bilan);
        if (e.pochette)
        {
            tag->addPicture (imageFlac (*e.pochette));
            pochettePosee = true;
        }
        ok = f->save();
    }
    else if (extension == ".mp3")
    {
        TagLib::MPEG::File f (&flux, TagLib::ID3v2::FrameFactory::instance(), false);
        if (! f.isValid())
            return echec();
        f.strip();
        auto* tag = f.ID3v2Tag (true);
        poserTextes (*tag, voulues, "ID3v2", bilan);
        if (e.pochette)
        {
            poserApic (*tag, *e.pochette);
            pochettePosee = true;
        }
        ok = f.save (TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
    }
    else if (extension == ".m4a" || extension == ".mp4")
    {
        TagLib::MP4::File f (&flux, false);
        if (! f.isValid() || f.tag() == nullptr)
            return echec();
        auto* tag = f.tag();
        tag->removeItem ("covr");
        poserTextes (*tag, voulues, "MP4", bilan);
        if (e.pochette)
        {
            const auto& p = *e.pochette;
            auto forme = TagLib::MP4::CoverArt::JPEG;
            for (const auto& [f, nom] : formesMp4)
                if (p.mime == nom)
                    forme = f;
            TagLib::MP4::CoverArtList images;
            images.append (TagLib::MP4::CoverArt (forme, TagLib::ByteVector ((const char*) p.octets.getData(), (unsigned) p.octets.getSize())));
            tag->setItem ("covr", images);
            pochettePosee = true;
        }
        ok = f.save();
    }
    else if (wav)
    {
        // Both: the INFO list is what broadcast and editing tools read, but it has no field for an
        // album artist, a disc or an ISRC (its ISRC is the source's name); the ID3 chunk holds every
        // text, and players and FFmpeg read it. Readers that know neither pass over both chunks.
        TagLib::RIFF::WAV::File f (&flux, false);
        if (! f.isValid())
            return echec();
        f.strip();
        poserTextes (*f.ID3v2Tag(), voulues, "ID3v2", bilan);
        auto* info = f.InfoTag();
        juce::StringArray champs;
        for (const auto& [id, cle] : champsInfo)
            if (voulues.contains (cle) && ! voulues[cle].isEmpty())
            {
                info->setFieldText (id, voulues[cle].toString (", "));
                champs.add (id);
            }
        if (! champs.isEmpty())
            bilan.ecrites.add ("INFO (" + champs.joinIntoString (" ") + ")");
        ok = f.save (TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripOthers, TagLib::ID3v2::v4);
    }
    else if (extension == ".aif" || extension == ".aiff" || extension == ".aifc")
    {
        TagLib::RIFF::AIFF::File f (&flux, false);
        if (! f.isValid())
            return echec();
        auto* tag = f.tag();
        tag->removeFrames ("APIC");
        poserTextes (*tag, voulues, "ID3v2", bilan);
        ok = f.save (TagLib::ID3v2::v4);
    }
    else
        return e.textes.empty() && ! e.pochette && ! e.bext ? juce::Result::ok() : echec();

    // The bext chunk is the writer's (from clesBext), which only a WAV has.
    if (e.bext)
    {
        if (wav)
            bilan.ecrites.add ("bext");
        else
            bilan.ecartees.add ("bext (" + extension.substring (1).toUpperCase() + " takes none; its time reference went as TIME_REFERENCE)");
    }
    if (e.pochette)
    {
        if (pochettePosee)
            bilan.ecrites.add ("picture");
        else
            bilan.ecartees.add ("picture (" + extension.substring (1).toUpperCase() + " takes none)");
    }
    return ok && flux.getErreur() == 0 ? juce::Result::ok() : echec();
}
}
