/*
 * Encodes planar blocks of samples with FFmpeg and muxes the packets into a temporary file through
 * a custom I/O context. ouvrir sets up muxer, codec and stream and writes the header; empiler cuts
 * blocks into frames of tailleTrame samples; envoyer hands a frame to the codec and recevoir moves
 * finished packets to the muxer. terminer comes last: it sends the partial frame, flushes the
 * codec and writes the trailer. The first failure stays in echec, and later writes return false at
 * once.
 */
#include "hote/fichiers/Encodeur.h"
#include "hote/fichiers/FichierTemporaire.h"
#include "hote/fichiers/JournalFFmpeg.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace hote
{
// Named: a unity build takes an anonymous namespace for a header's.
namespace encodage
{
/** Where the muxer's stream stands in the temporary file. */
struct PositionSortie
{
    FichierTemporaire* fichier = nullptr;
    std::int64_t position = 0, taille = 0;
};
}
using encodage::PositionSortie;

namespace
{
// The muxer's bytes go through the temporary's checked writes; a failure is kept by the file
// (the system's reason) and fails the muxer's write at once.
// FFmpeg 7 (libavformat 61) on hands the bytes as const.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using OctetsMuxeur = const std::uint8_t;
#else
using OctetsMuxeur = std::uint8_t;
#endif

// AVIO write callback: returns the count taken or a negative AVERROR. The position moves after a
// successful write: 44 bytes at 0 give position 44 and size 44; a seek to 4 and 4 more bytes give
// position 8, size still 44.
int ecrireVersTemporaire (void* opaque, OctetsMuxeur* octets, int n)
{
    auto& s = *static_cast<PositionSortie*> (opaque);
    if (n < 0 || ! s.fichier->ecrire (s.position, octets, (size_t) n))
        return AVERROR (EIO);
    s.position += n;
    s.taille = std::max (s.taille, s.position);
    return n;
}

// AVIO seek callback. AVSEEK_SIZE asks for the size and must not move the position; AVSEEK_FORCE
// is a flag that may come with the origin, so it is masked off first. A target past the end is
// accepted, and taille grows at the next write.
std::int64_t chercherDansTemporaire (void* opaque, std::int64_t position, int depuis)
{
    auto& s = *static_cast<PositionSortie*> (opaque);
    switch (depuis & ~AVSEEK_FORCE)
    {
        case AVSEEK_SIZE: return s.taille;
        case SEEK_SET: break;
        case SEEK_CUR: position += s.position; break;
        case SEEK_END: position += s.taille; break;
        default: return AVERROR (EINVAL);
    }
    if (position < 0)
        return AVERROR (EINVAL);
    s.position = position;
    return position;
}

bool prend (const AVCodec& codec, AVSampleFormat f)
{
    if (codec.sample_fmts == nullptr)
        return false;
    for (const auto* p = codec.sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p)
        if (*p == f)
            return true;
    return false;
}

/** The sample format the encoder is handed: floats for a float or lossy format, else integers of
    16 bits where they hold the depth, 32 (left-justified) otherwise. Planar where the encoder
    takes it, which saves an interleaving. */
AVSampleFormat formatEchantillons (const AVCodec& codec, const FormatSortie& f)
{
    const AVSampleFormat choix[][2] = { { AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT },
                                        { AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S16 },
                                        { AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32 } };
    const int ligne = ! f.entiers() ? 0 : f.bits <= 16 ? 1
                                                       : 2;
    // The wanted row first, then the 32-bit one: a 16-bit format whose encoder takes no 16-bit
    // samples is handed S32, and envoyer then multiplies by 1 << 16.
    for (int l : { ligne, 2 })
        for (auto s : choix[l])
            if (prend (codec, s) && (l != 0 || ligne == 0))
                return s;
    return AV_SAMPLE_FMT_NONE;
}

// One of these keys among the container's tags makes ouvrir ask the WAV muxer for a bext chunk.
bool cleBext (const std::string& cle)
{
    for (const char* c : { "description", "originator", "originator_reference", "origination_date", "origination_time", "time_reference",
                           "coding_history", "umid" })
        if (cle == c)
            return true;
    return false;
}
}

struct Encodeur::Proprietaires
{
    PositionSortie sortie;
    AVFormatContext* conteneur = nullptr;
    AVIOContext* flux = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* piste = nullptr;
    AVFrame* trame = nullptr;
    AVPacket* paquet = nullptr;
    // Set once the header is written; terminer writes no trailer without it.
    bool enTete = false;

    ~Proprietaires()
    {
        av_packet_free (&paquet);
        av_frame_free (&trame);
        avcodec_free_context (&codec);
        if (conteneur != nullptr)
            avformat_free_context (conteneur);
        // avio_context_free leaves the buffer alone. It is freed through flux->buffer because
        // FFmpeg may have replaced the one ouvrir allocated.
        if (flux != nullptr)
            av_freep (&flux->buffer);
        avio_context_free (&flux);
    }
};

Encodeur::Encodeur() = default;
// Defined here, where Proprietaires is complete: unique_ptr needs that to delete it.
Encodeur::~Encodeur() = default;

// Returns false in every case, so that a caller can return it directly. A later failure does not
// replace the first; a code of 0 adds no FFmpeg reason.
bool Encodeur::echouer (const juce::String& pourquoi, int code)
{
    if (echec.wasOk())
    {
        // The file's own failure (the system's reason) comes first: FFmpeg only saw an EIO.
        if (fichier != nullptr && fichier->etat().failed())
            echec = fichier->etat();
        else
            echec = juce::Result::fail ("cannot write " + (fichier != nullptr ? fichier->getCible().getFullPathName() : juce::String())
                                        + ": " + pourquoi + (code != 0 ? ": " + texteErreurAv (code) : juce::String()));
    }
    return false;
}

juce::Result Encodeur::enEchec (const juce::String& pourquoi, int code)
{
    echouer (pourquoi, code);
    return echec;
}

// `f` is kept by address and must outlive the encoding. dansTrame, envoyes and echec are not
// reset, so an object serves for one file. The order matters: the codec is opened before its
// parameters are copied to the stream, and the tags are set before the header is written.
juce::Result Encodeur::ouvrir (FichierTemporaire& f, const FormatSortie& fmt, int taux, int nbCanaux, const MetadonneesConteneur& etiquettes)
{
    taireFFmpeg();
    fichier = &f;
    format = fmt;
    canaux = nbCanaux;
    av = std::make_unique<Proprietaires>();
    av->sortie.fichier = &f;

    const AVCodec* codec = avcodec_find_encoder_by_name (format.encodeur.c_str());
    if (codec == nullptr)
        return enEchec ("this FFmpeg has no " + juce::String (format.encodeur) + " encoder", 0);
    const auto echantillons = formatEchantillons (*codec, format);
    if (echantillons == AV_SAMPLE_FMT_NONE)
        return enEchec (juce::String (format.encodeur) + " takes none of the host's sample formats", 0);

    if (int e = avformat_alloc_output_context2 (&av->conteneur, nullptr, format.muxeur.c_str(), nullptr); e < 0)
        return enEchec ("no " + juce::String (format.muxeur) + " muxer", e);
    // The buffer comes from av_malloc because FFmpeg may free or replace it itself. Until
    // avio_alloc_context succeeds nothing else owns it, hence the av_free below.
    constexpr int tailleTampon = 1 << 16;
    auto* tampon = static_cast<std::uint8_t*> (av_malloc (tailleTampon));
    av->flux = avio_alloc_context (tampon, tailleTampon, 1, &av->sortie, nullptr, ecrireVersTemporaire, chercherDansTemporaire);
    if (av->flux == nullptr)
    {
        av_free (tampon);
        return enEchec ("out of memory", AVERROR (ENOMEM));
    }
    av->conteneur->pb = av->flux;
    // Bit-exact: the muxers and encoders write no "encoder" tag naming their own version (a tag
    // of the libraries, not of the input, which would also make the same render's bytes differ
    // between FFmpeg versions).
    av->conteneur->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

    av->codec = avcodec_alloc_context3 (codec);
    auto& c = *av->codec;
    c.sample_rate = taux;
    c.sample_fmt = echantillons;
    av_channel_layout_default (&c.ch_layout, canaux);
    c.time_base = { 1, taux };
    if (format.entiers())
        c.bits_per_raw_sample = format.bits;
    if (format.debit)
        c.bit_rate = *format.debit;
    if (format.qualite)
    {
        // Constant quality is given in lambda units: FF_QP2LAMBDA is 118, so a quality of 2
        // becomes 236.
        c.flags |= AV_CODEC_FLAG_QSCALE;
        c.global_quality = *format.qualite * FF_QP2LAMBDA;
    }
    if (format.codec == "aac")
        c.profile = FF_PROFILE_AAC_LOW;
    c.flags |= AV_CODEC_FLAG_BITEXACT;
    if (av->conteneur->oformat->flags & AVFMT_GLOBALHEADER)
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int e = avcodec_open2 (&c, codec, nullptr); e < 0)
        return enEchec (juce::String (format.encodeur) + " refuses " + juce::String (taux) + " Hz, " + juce::String (canaux) + " channels", e);

    av->piste = avformat_new_stream (av->conteneur, nullptr);
    if (av->piste == nullptr)
        return enEchec ("out of memory", AVERROR (ENOMEM));
    // A hint: avformat_write_header may choose another base, which is why recevoir rescales the
    // timestamps.
    av->piste->time_base = { 1, taux };
    if (int e = avcodec_parameters_from_context (av->piste->codecpar, &c); e < 0)
        return enEchec ("the stream's parameters", e);

    bool bext = false;
    for (const auto& [cle, valeur] : etiquettes)
    {
        av_dict_set (&av->conteneur->metadata, cle.c_str(), valeur.c_str(), 0);
        bext = bext || cleBext (cle);
    }
    AVDictionary* options = nullptr;
    if (format.muxeur == "wav")
    {
        // A .wav over 4 GiB becomes RF64 rather than wrap its 32-bit lengths; an .rf64 is one from the start.
        av_dict_set (&options, "rf64", format.rf64Toujours ? "always" : "auto", 0);
        if (bext)
            av_dict_set (&options, "write_bext", "1", 0);
    }
    // The call leaves in `options` the entries it did not use, so the dictionary is freed before
    // the result is tested.
    const int e = avformat_write_header (av->conteneur, &options);
    av_dict_free (&options);
    if (e < 0)
        return enEchec ("the " + format.conteneur + " header", e);
    av->enTete = true;

    // A codec with frames of its own size is handed exactly that; PCM takes any.
    tailleTrame = c.frame_size > 0 ? c.frame_size : 4096;
    trameCourteFinale = c.frame_size <= 0 || (codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
    av->trame = av_frame_alloc();
    av->paquet = av_packet_alloc();
    if (av->trame == nullptr || av->paquet == nullptr)
        return enEchec ("out of memory", AVERROR (ENOMEM));
    if (format.entiers())
        entiers.assign ((size_t) (canaux * tailleTrame), 0);
    else
        flottants.assign ((size_t) (canaux * tailleTrame), 0.0f);
    return echec;
}

// T chooses the buffer at compile time. Between successful calls dansTrame stays below
// tailleTrame: with frames of 1024 and an empty buffer, a block of 1500 sends 1024 and leaves 476
// waiting.
template <typename T>
bool Encodeur::empiler (const T* const* entree, int n)
{
    if (echec.failed())
        return false;
    auto& tampon = [this]() -> std::vector<T>& {
        if constexpr (std::is_same_v<T, float>)
            return flottants;
        else
            return entiers;
    }();
    for (int fait = 0; fait < n;)
    {
        const int m = std::min (n - fait, tailleTrame - dansTrame);
        for (int ch = 0; ch < canaux; ++ch)
            std::copy (entree[ch] + fait, entree[ch] + fait + m, tampon.data() + (size_t) ch * (size_t) tailleTrame + (size_t) dansTrame);
        dansTrame += m;
        fait += m;
        // envoyer puts dansTrame back to 0; without that the next m would be 0 and the loop would
        // not end.
        if (dansTrame == tailleTrame && ! envoyer (tailleTrame))
            return false;
    }
    return true;
}

bool Encodeur::ecrireEntiers (const std::int32_t* const* c, int n)
{
    // The caller must pick the method by the format, since ouvrir sized the buffer of that kind
    // alone; the assertion acts in debug builds.
    jassert (format.entiers());
    return empiler (c, n);
}

bool Encodeur::ecrireFlottants (const float* const* c, int n)
{
    jassert (! format.entiers());
    return empiler (c, n);
}

// Sends the first `n` samples of each channel in the buffer, then drains the codec, which keeps
// the next avcodec_send_frame from answering EAGAIN.
bool Encodeur::envoyer (int n)
{
    auto& t = *av->trame;
    const auto& c = *av->codec;
    // The codec may still hold a reference to the last frame's data, so each frame gets a new
    // buffer. The unref also clears the fields that av_frame_get_buffer needs, so they are set
    // again first.
    av_frame_unref (&t);
    t.nb_samples = n;
    t.format = c.sample_fmt;
    t.sample_rate = c.sample_rate;
    if (int e = av_channel_layout_copy (&t.ch_layout, &c.ch_layout); e < 0)
        return echouer ("out of memory", e);
    if (int e = av_frame_get_buffer (&t, 0); e < 0)
        return echouer ("out of memory", e);

    const auto f = (AVSampleFormat) t.format;
    const bool planaire = av_sample_fmt_is_planar (f) != 0;
    const auto type = av_get_packed_sample_fmt (f);
    // Integers of `bits` bits left-justified in 32: a product, since a negative value shifted left is undefined before C++20.
    const std::int32_t justification = format.entiers() && format.bits < 32 ? std::int32_t (1) << (32 - format.bits) : 1;
    for (int ch = 0; ch < canaux; ++ch)
    {
        const size_t debut = (size_t) ch * (size_t) tailleTrame;
        // Interleaved stereo, channel 1: step 2 and offset 1, so sample 3 lands at index 7.
        // Planar, it lands at index 3 of the channel's own plane.
        const int pas = planaire ? 1 : canaux;
        std::uint8_t* d = t.extended_data[planaire ? ch : 0];
        const int decalage = planaire ? 0 : ch;
        // The sample type is the frame's, chosen once: each loop only copies.
        const auto copier = [&] (auto* destination, auto valeur) {
            for (int i = 0; i < n; ++i)
                destination[(size_t) (i * pas + decalage)] = valeur (debut + (size_t) i);
        };
        // The justification applies to the 32-bit branch alone: a 24-bit -3 goes out as -3 * 256 =
        // -768.
        if (type == AV_SAMPLE_FMT_FLT)
            copier (reinterpret_cast<float*> (d), [&] (size_t k) { return flottants[k]; });
        else if (type == AV_SAMPLE_FMT_S16)
            copier (reinterpret_cast<std::int16_t*> (d), [&] (size_t k) { return (std::int16_t) entiers[k]; });
        else
            copier (reinterpret_cast<std::int32_t*> (d), [&] (size_t k) { return entiers[k] * justification; });
    }
    t.pts = envoyes;
    envoyes += n;
    dansTrame = 0;
    if (int e = avcodec_send_frame (av->codec, &t); e < 0)
        return echouer (juce::String (format.encodeur) + " refused a frame", e);
    return recevoir();
}

// EAGAIN means the codec wants more input, which is normal for one that looks ahead, and EOF that
// the flush is done; neither is a failure.
bool Encodeur::recevoir()
{
    for (;;)
    {
        const int e = avcodec_receive_packet (av->codec, av->paquet);
        if (e == AVERROR (EAGAIN) || e == AVERROR_EOF)
            return true;
        if (e < 0)
            return echouer (juce::String (format.encodeur) + " failed", e);
        av_packet_rescale_ts (av->paquet, av->codec->time_base, av->piste->time_base);
        // av_interleaved_write_frame takes over the packet's data and leaves the packet blank, so
        // the loop reuses it without an unref.
        av->paquet->stream_index = av->piste->index;
        if (int m = av_interleaved_write_frame (av->conteneur, av->paquet); m < 0)
            return echouer ("the " + format.conteneur + " muxer", m);
    }
}

juce::Result Encodeur::terminer()
{
    if (echec.failed() || av == nullptr || ! av->enTete)
        return echec;
    if (dansTrame > 0)
    {
        // A codec whose every frame is of its size gets its last one padded with silence.
        const int n = dansTrame;
        // Past n the buffer may still hold samples of the frame before: with 300 left of 1024,
        // indexes 300 to 1023 of each channel are zeroed.
        if (! trameCourteFinale)
        {
            for (int ch = 0; ch < canaux; ++ch)
            {
                const size_t debut = (size_t) ch * (size_t) tailleTrame;
                if (format.entiers())
                    std::fill (entiers.begin() + (std::ptrdiff_t) (debut + (size_t) n), entiers.begin() + (std::ptrdiff_t) (debut + (size_t) tailleTrame), 0);
                else
                    std::fill (flottants.begin() + (std::ptrdiff_t) (debut + (size_t) n), flottants.begin() + (std::ptrdiff_t) (debut + (size_t) tailleTrame),
                               0.0f);
            }
        }
        if (! envoyer (trameCourteFinale ? n : tailleTrame))
            return echec;
    }
    // A null frame starts the flush: recevoir then gets the packets the codec held back, which
    // must be muxed before the trailer.
    if (int e = avcodec_send_frame (av->codec, nullptr); e < 0)
        return enEchec (juce::String (format.encodeur) + " could not finish", e);
    if (! recevoir())
        return echec;
    if (int e = av_write_trailer (av->conteneur); e < 0)
        return enEchec ("the " + format.conteneur + " trailer", e);
    // AVIO writes return nothing; their error stays in the context. The flush pushes out the last
    // buffered bytes so that their failure is seen too.
    avio_flush (av->flux);
    if (av->flux->error < 0)
        return enEchec ("the " + format.conteneur + " muxer", av->flux->error);
    return fichier->etat().failed() ? fichier->etat() : echec;
}
}
