#include "hote/fichiers/Etiquettes.h"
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

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <memory>

namespace hote
{
namespace
{
juce::String versJuce (const TagLib::String& s) { return juce::String::fromUTF8 (s.toCString (true)); }
TagLib::String versTagLib (const juce::String& s) { return TagLib::String (s.toRawUTF8(), TagLib::String::UTF8); }

/** Why a text of the input is not carried: the loudness tags describe the input's level, which
    the render changes, and a player that trusted them would play the master at the wrong gain;
    the encoder's name is that of the input's encoder, not the output's. Empty: carried. */
juce::String pourquoiEcartee (const juce::String& cle)
{
    const auto c = cle.toUpperCase();
    if (c.startsWith ("REPLAYGAIN_") || c.startsWith ("R128_") || c.contains ("ITUNNORM"))
        return "loudness";
    if (c == "ENCODER" || c == "ENCODING")
        return "the input's encoder";
    return {};
}

/** A WAV's INFO list for the texts it has a field for (the ones every broadcast tool reads). */
struct ChampInfo
{
    const char* id;
    const char* cle;
};
constexpr ChampInfo champsInfo[] = {
    { "INAM", "TITLE" },
    { "IART", "ARTIST" },
    { "IPRD", "ALBUM" },
    { "ICRD", "DATE" },
    { "IGNR", "GENRE" },
    { "ICMT", "COMMENT" },
    { "ICOP", "COPYRIGHT" },
    { "IPRT", "TRACKNUMBER" },
};

void ajouterTexte (Etiquettes& e, const juce::String& cle, const juce::StringArray& valeurs)
{
    for (const auto& [c, v] : e.textes)
        if (c == cle)
            return;
    if (const auto raison = pourquoiEcartee (cle); raison.isNotEmpty())
        e.ecartees.add (cle + " (" + raison + ")");
    else if (! valeurs.isEmpty())
        e.textes.push_back ({ cle, valeurs });
}

void ajouterProprietes (Etiquettes& e, const TagLib::PropertyMap& proprietes)
{
    for (const auto& [cle, valeurs] : proprietes)
    {
        juce::StringArray v;
        for (const auto& s : valeurs)
            v.add (versJuce (s));
        // Vorbis comments hold the comment as DESCRIPTION where FFmpeg writes them.
        const auto nom = versJuce (cle);
        ajouterTexte (e, nom == "DESCRIPTION" && ! proprietes.contains ("COMMENT") ? juce::String ("COMMENT") : nom, v);
    }
}

Pochette pochette (const TagLib::ByteVector& octets, const TagLib::String& mime, const TagLib::String& description)
{
    return { juce::MemoryBlock (octets.data(), octets.size()), versJuce (mime), versJuce (description) };
}

/** The front cover among `images`, else the first. */
std::optional<Pochette> choisir (const TagLib::List<TagLib::FLAC::Picture*>& images)
{
    const TagLib::FLAC::Picture* choisie = nullptr;
    for (const auto* i : images)
        if (choisie == nullptr || (i->type() == TagLib::FLAC::Picture::FrontCover && choisie->type() != TagLib::FLAC::Picture::FrontCover))
            choisie = i;
    if (choisie == nullptr)
        return std::nullopt;
    return pochette (choisie->data(), choisie->mimeType(), choisie->description());
}

std::optional<Pochette> choisir (const TagLib::ID3v2::Tag* tag)
{
    if (tag == nullptr)
        return std::nullopt;
    const TagLib::ID3v2::AttachedPictureFrame* choisie = nullptr;
    for (const auto* f : tag->frameList ("APIC"))
        if (const auto* i = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*> (f))
            if (choisie == nullptr
                || (i->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover
                    && choisie->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover))
                choisie = i;
    if (choisie == nullptr)
        return std::nullopt;
    return pochette (choisie->picture(), choisie->mimeType(), choisie->description());
}

/** The pictures an MP4's covr atom tells apart, by their MIME types. */
constexpr std::pair<TagLib::MP4::CoverArt::Format, const char*> formesMp4[] = {
    { TagLib::MP4::CoverArt::JPEG, "image/jpeg" },
    { TagLib::MP4::CoverArt::PNG, "image/png" },
    { TagLib::MP4::CoverArt::BMP, "image/bmp" },
    { TagLib::MP4::CoverArt::GIF, "image/gif" },
};

std::optional<Pochette> choisir (const TagLib::MP4::Tag* tag)
{
    if (tag == nullptr || ! tag->contains ("covr"))
        return std::nullopt;
    const auto images = tag->item ("covr").toCoverArtList();
    if (images.isEmpty())
        return std::nullopt;
    const auto& i = images.front();
    const char* mime = "image/jpeg";
    for (const auto& [forme, nom] : formesMp4)
        if (i.format() == forme)
            mime = nom;
    return pochette (i.data(), mime, {});
}

void lireTagLib (const std::string& chemin, Etiquettes& e)
{
    TagLib::FileRef ref (chemin.c_str(), false);
    auto* fichier = ref.file();
    if (ref.isNull() || fichier == nullptr || ! fichier->isValid())
        return;
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (fichier))
    {
        if (wav->hasID3v2Tag())
        {
            ajouterProprietes (e, wav->ID3v2Tag()->properties());
            e.pochette = choisir (wav->ID3v2Tag());
        }
        if (wav->hasInfoTag())
        {
            const auto champs = wav->InfoTag()->fieldListMap();
            for (const auto& [id, cle] : champsInfo)
                if (auto it = champs.find (id); it != champs.end() && ! it->second.isEmpty())
                    ajouterTexte (e, cle, juce::StringArray (versJuce (it->second)));
        }
        return;
    }
    ajouterProprietes (e, fichier->properties());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (fichier))
    {
        e.pochette = choisir (flac->pictureList());
        if (! e.pochette && flac->hasXiphComment())
            e.pochette = choisir (flac->xiphComment()->pictureList());
    }
    else if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*> (fichier))
        e.pochette = choisir (mp3->hasID3v2Tag() ? mp3->ID3v2Tag() : nullptr);
    else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*> (fichier))
        e.pochette = choisir (aiff->hasID3v2Tag() ? aiff->tag() : nullptr);
    else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (fichier))
    {
        e.pochette = choisir (mp4->tag());
        // TagLib reads an MP4's encoding tool (its ©too atom) as ENCODEDBY: the input's encoder.
        for (auto it = e.textes.begin(); it != e.textes.end(); ++it)
            if (it->first == "ENCODEDBY")
            {
                e.ecartees.add ("ENCODEDBY (the input's encoder)");
                e.textes.erase (it);
                break;
            }
    }
    else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*> (fichier->tag()))
        e.pochette = choisir (xiph->pictureList());
}

/** The bext chunk, from the framework's WAV reader (RF64 too), which gives its fields under their
    own names: FFmpeg's renames the description, originator, date and time to comment, encoded_by,
    date and creation_time, where an INFO list's ICMT, ITCH and ICRD, read after, overwrite them.
    The framework's reader does not give the UMID, nor its writer take one: it is not carried. */
void lireBext (const juce::File& entree, Etiquettes& e)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> lecteur (wav.createReaderFor (new juce::FileInputStream (entree), true));
    if (lecteur == nullptr || ! lecteur->metadataValues.containsKey (juce::WavAudioFormat::bwavTimeReference))
        return;
    const auto& v = lecteur->metadataValues;
    Bext b;
    b.description = v[juce::WavAudioFormat::bwavDescription];
    b.originator = v[juce::WavAudioFormat::bwavOriginator];
    b.referenceOriginator = v[juce::WavAudioFormat::bwavOriginatorRef];
    b.dateOrigine = v[juce::WavAudioFormat::bwavOriginationDate];
    b.heureOrigine = v[juce::WavAudioFormat::bwavOriginationTime];
    // The framework gives the 64 bits as a signed number: the same bits, unsigned.
    b.referenceTemps = (std::uint64_t) v[juce::WavAudioFormat::bwavTimeReference].getLargeIntValue();
    b.historique = v[juce::WavAudioFormat::bwavCodingHistory];
    e.bext = b;
}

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

Etiquettes lireEtiquettes (const juce::File& entree)
{
    Etiquettes e;
    const auto chemin = octets (entree.getFullPathName());
    lireTagLib (chemin, e);
    lireBext (entree, e);
    return e;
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
        std::unique_ptr<TagLib::Ogg::File> f;
        TagLib::Ogg::XiphComment* tag = nullptr;
        if (extension == ".opus")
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
        if (! f->isValid() || tag == nullptr)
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

juce::String ligneHistorique (double taux, int bits, int canaux)
{
    juce::String l;
    l << "A=PCM,F=" << juce::String ((juce::int64) std::llround (taux)) << ",W=" << bits << ",M=" << (canaux == 1 ? "mono" : "stereo")
      << ",T=Orvane " << ORVANE_VERSION << " true-peak limiter" << (bits == 32 ? " (float)" : "");
    return l;
}

MetadonneesConteneur clesBext (const Etiquettes& e, const juce::String& ligne)
{
    if (! e.bext)
        return {};
    const auto& b = *e.bext;
    // Each line of a coding history ends in CR LF; a history that does not is ended first.
    auto historique = b.historique;
    if (historique.isNotEmpty())
        historique = historique.trimCharactersAtEnd ("\r\n") + "\r\n";
    historique << ligne << "\r\n";

    MetadonneesConteneur cles;
    const auto poser = [&] (const char* cle, const juce::String& v) {
        if (v.isNotEmpty())
            cles.push_back ({ cle, v.toStdString() });
    };
    poser ("description", b.description);
    poser ("originator", b.originator);
    poser ("originator_reference", b.referenceOriginator);
    poser ("origination_date", b.dateOrigine);
    poser ("origination_time", b.heureOrigine);
    // Both writers read it as a signed 64-bit number and store its bits: one past 2^63 goes as
    // the signed number of the same bits, and comes back unsigned from any reader.
    cles.push_back ({ "time_reference", std::to_string ((std::int64_t) b.referenceTemps) });
    poser ("umid", b.umid);
    poser ("coding_history", historique);
    return cles;
}
}
