#include "hote/fichiers/Etiquettes.h"
#include "hote/fichiers/EtiquettesTagLib.h"
#include "hote/fichiers/Octets.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <juce_audio_formats/juce_audio_formats.h>

extern "C"
{
#include <libavformat/avformat.h>
}

namespace hote
{
namespace
{
using namespace etiquettes;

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

/** The UMID of a bext chunk, as FFmpeg's WAV demuxer prints it ("0x" and its hex digits), the form
    its muxer takes back; empty when the chunk has none. */
juce::String umidDe (const juce::File& entree)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input (&format, entree.getFullPathName().toRawUTF8(), nullptr, nullptr) < 0)
        return {};
    const auto* umid = av_dict_get (format->metadata, "umid", nullptr, AV_DICT_MATCH_CASE);
    const juce::String texte = umid != nullptr ? juce::String (umid->value) : juce::String();
    avformat_close_input (&format);
    return texte;
}

/** The bext chunk, from the framework's WAV reader (RF64 too), which gives its fields under their
    own names: FFmpeg's renames the description, originator, date and time to comment, encoded_by,
    date and creation_time, where an INFO list's ICMT, ITCH and ICRD, read after, overwrite them.
    The framework's reader does not give the UMID: FFmpeg's does. */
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
    b.umid = umidDe (entree);
    e.bext = b;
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
