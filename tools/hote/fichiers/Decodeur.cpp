#include "hote/fichiers/Decodeur.h"
#include "hote/fichiers/JournalFFmpeg.h"
#include "hote/fichiers/Octets.h"

extern "C"
{
#include <ogg/ogg.h>

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace hote
{
namespace
{
int lireOctets (void* opaque, std::uint8_t* tampon, int taille)
{
    const int fd = *static_cast<int*> (opaque);
    for (;;)
    {
        const auto n = ::read (fd, tampon, (size_t) taille);
        if (n > 0)
            return (int) n;
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR (errno);
    }
}

std::int64_t chercher (void* opaque, std::int64_t position, int depuis)
{
    const int fd = *static_cast<int*> (opaque);
    if (depuis == AVSEEK_SIZE)
    {
        struct stat s;
        return ::fstat (fd, &s) == 0 ? (std::int64_t) s.st_size : AVERROR (errno);
    }
    const auto p = ::lseek (fd, (off_t) position, depuis & ~AVSEEK_FORCE);
    return p < 0 ? AVERROR (errno) : (std::int64_t) p;
}

// A demuxer that would follow a playlist or a reference opens nothing: a file is read by itself.
int refuserAutreFichier (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

// Integers as JUCE's readers scale them: x / 2^(b-1), the sample left-justified in its type.
template <typename T>
float versFlottant (T x)
{
    if constexpr (std::is_same_v<T, std::uint8_t>)
        return (float) ((int) x - 128) * (1.0f / 128.0f);
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return (float) x * (1.0f / 32768.0f);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return (float) x * (1.0f / 2147483648.0f);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return (float) ((double) x * (1.0 / 9223372036854775808.0));
    else
        return (float) x;
}

template <typename T>
void copier (const AVFrame& trame, int n, int nbCanaux, bool planaire, float* destination, int pas)
{
    for (int c = 0; c < nbCanaux; ++c)
    {
        float* d = destination + (size_t) c * (size_t) pas;
        if (planaire)
        {
            const T* s = reinterpret_cast<const T*> (trame.extended_data[c]);
            for (int i = 0; i < n; ++i)
                d[i] = versFlottant (s[i]);
        }
        else
        {
            const T* s = reinterpret_cast<const T*> (trame.extended_data[0]) + c;
            for (int i = 0; i < n; ++i)
                d[i] = versFlottant (s[(size_t) i * (size_t) nbCanaux]);
        }
    }
}

// What the user may bring instead: the formats the host's tests read, made by FFmpeg's own encoders.
const char* const inconnu = "not a readable audio file: no decoder here knows its format (the host reads WAV, BWF, RF64, W64, AIFF, "
                            "AIFC, FLAC, ALAC, WavPack, MP3, AAC in M4A, Ogg Vorbis and Opus)";

/** Whether the codec's encoders put a delay before the audio and padding after it, which the
    container accounts for: the lossy ones (WavPack, lossy or not, has neither). */
bool avecRetard (AVCodecID codec)
{
    const auto* d = avcodec_descriptor_get (codec);
    return d != nullptr && (d->props & AV_CODEC_PROP_LOSSY) != 0 && (d->props & AV_CODEC_PROP_LOSSLESS) == 0;
}

bool formatConnu (int format)
{
    switch (av_get_packed_sample_fmt ((AVSampleFormat) format))
    {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S64:
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_DBL:
            return true;
        default:
            return false;
    }
}
}

// The owners of what Decodeur holds (named: a unity build takes an anonymous namespace for a header's).
namespace proprietaires
{
/** The file's descriptor, closed with it. */
struct Descripteur
{
    int fd = -1;
    ~Descripteur()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

struct FermerFormat
{
    void operator() (AVFormatContext* f) const { avformat_close_input (&f); }
};
struct LibererCodec
{
    void operator() (AVCodecContext* c) const { avcodec_free_context (&c); }
};
struct LibererPaquet
{
    void operator() (AVPacket* p) const { av_packet_free (&p); }
};
struct LibererTrame
{
    void operator() (AVFrame* t) const { av_frame_free (&t); }
};
struct LibererEntrees
{
    void operator() (AVIOContext* pb) const
    {
        av_freep (&pb->buffer);
        avio_context_free (&pb);
    }
};
}

struct Decodeur::Proprietaires
{
    using Descripteur = proprietaires::Descripteur;
    Descripteur fichier;
    std::unique_ptr<AVIOContext, proprietaires::LibererEntrees> entrees;
    std::unique_ptr<AVFormatContext, proprietaires::FermerFormat> format;
    std::unique_ptr<AVCodecContext, proprietaires::LibererCodec> codec;
    std::unique_ptr<AVPacket, proprietaires::LibererPaquet> paquet;
    std::unique_ptr<AVFrame, proprietaires::LibererTrame> trame;

    void fermerFlux()
    {
        trame.reset();
        paquet.reset();
        codec.reset();
        format.reset();
        entrees.reset();
    }
};

bool contientAudio (const juce::String& chemin)
{
    taireFFmpeg();
    const auto nom = octets (chemin);
    struct stat s;
    // Not opened when it is not a regular file, nor when it became something else meanwhile: a
    // FIFO would wait for a writer.
    if (::stat (nom.c_str(), &s) != 0 || ! S_ISREG (s.st_mode))
        return false;
    proprietaires::Descripteur fichier;
    fichier.fd = ::open (nom.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fichier.fd < 0 || ::fstat (fichier.fd, &s) != 0 || ! S_ISREG (s.st_mode))
        return false;
    ::fcntl (fichier.fd, F_SETFL, ::fcntl (fichier.fd, F_GETFL) & ~O_NONBLOCK);

    constexpr int tailleTampon = 64 * 1024;
    auto* tampon = static_cast<std::uint8_t*> (av_malloc (tailleTampon));
    if (tampon == nullptr)
        return false;
    std::unique_ptr<AVIOContext, proprietaires::LibererEntrees> entrees (
        avio_alloc_context (tampon, tailleTampon, 0, &fichier.fd, lireOctets, nullptr, chercher));
    if (entrees == nullptr)
    {
        av_free (tampon);
        return false;
    }
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr)
        return false;
    format->pb = entrees.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = refuserAutreFichier;
    // The name hints the format, as for a reading; the bytes decide.
    if (avformat_open_input (&format, juce::File::createLegalFileName (juce::String (chemin).fromLastOccurrenceOf ("/", false, false)).toRawUTF8(),
                             nullptr, nullptr)
        < 0)
        return false;
    const std::unique_ptr<AVFormatContext, proprietaires::FermerFormat> ouvert (format); // closed before `entrees` is freed
    const auto audio = [&] {
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                return true;
        return false;
    };
    // A stream without a header (MPEG's) has its streams found by reading a little of it.
    return audio() || (format->nb_streams == 0 && avformat_find_stream_info (format, nullptr) >= 0 && audio());
}

Decodeur::Decodeur() : av (std::make_unique<Proprietaires>()) {}
Decodeur::~Decodeur() = default;

juce::String instant (juce::int64 echantillons, double taux)
{
    const auto ms = taux > 0.0 ? (juce::int64) std::llround ((double) echantillons * 1000.0 / taux) : 0;
    return juce::String (ms / 60000) + ":" + juce::String ((ms / 1000) % 60).paddedLeft ('0', 2) + "."
           + juce::String (ms % 1000).paddedLeft ('0', 3);
}

juce::String decrire (const Troncature& t, double taux)
{
    return "truncated at " + instant (t.lus, taux) + " ("
           + (t.annonces ? juce::String (t.lus) + " of " + juce::String (*t.annonces) + " samples the header claims"
                         : juce::String (t.lus) + " samples")
           + ": " + t.raison + ")";
}

juce::Result Decodeur::refus (const juce::String& pourquoi) const
{
    return juce::Result::fail (fichier.getFullPathName() + ": " + pourquoi);
}

namespace
{
/** Why an Ogg file's last page is not its stream's end, read from its last bytes: a cut file
    ends inside a page, or after a page that does not end the stream. Ogg tells its length only
    in its last page, so a cut file otherwise reads as a shorter whole one. None when it ends
    as a finished stream does. */
std::optional<juce::String> finOggManquante (int fd, juce::int64 taille)
{
    // A page is at most 65 307 bytes: the last whole one begins within twice that of the end.
    constexpr juce::int64 fenetre = 2 * (27 + 255 + 255 * 255);
    const auto debut = std::max<juce::int64> (0, taille - fenetre);
    ogg_sync_state sync;
    ogg_sync_init (&sync);
    auto* tampon = ogg_sync_buffer (&sync, (long) (taille - debut));
    const auto lus = tampon != nullptr ? ::pread (fd, tampon, (size_t) (taille - debut), (off_t) debut) : -1;
    std::optional<juce::String> raison;
    if (lus == taille - debut && ogg_sync_wrote (&sync, (long) lus) == 0)
    {
        ogg_page page;
        bool vue = false, fin = false;
        // Each call takes a whole page (checked against its CRC) or skips bytes that are not one;
        // 0 leaves what cannot be a whole page.
        for (long n; (n = ogg_sync_pageseek (&sync, &page)) != 0;)
            if (n > 0)
                vue = true, fin = ogg_page_eos (&page) != 0;
        // What is left begins a page that is not all there, or is bytes after the stream.
        const auto reste = sync.fill - sync.returned;
        if (vue && reste >= 4 && std::memcmp (sync.data + sync.returned, "OggS", 4) == 0)
            raison = "the file ends inside an Ogg page";
        else if (vue && ! fin)
            raison = "its last Ogg page does not end the stream";
    }
    ogg_sync_clear (&sync);
    return raison;
}
}

juce::Result Decodeur::ouvrir (const juce::File& f)
{
    taireFFmpeg();
    fichier = f;
    av = std::make_unique<Proprietaires>();
    annonces.reset();
    finLigne.reset();
    estimee = marge = 0;
    const auto nomComplet = f.getFullPathName();
    const char* chemin = nomComplet.toRawUTF8();

    // What is not a regular file is refused before it is opened: opening a FIFO for reading
    // would wait for a writer, a device may do something of its own when opened.
    struct stat s;
    if (::stat (chemin, &s) != 0)
        return errno == ENOENT ? juce::Result::fail ("no such file: " + f.getFullPathName())
                               : refus (juce::String (std::strerror (errno)).toLowerCase());
    if (S_ISDIR (s.st_mode))
        return refus ("it is a folder, not an audio file");
    if (! S_ISREG (s.st_mode))
        return refus ("not a regular file (a pipe, a device or a socket): only a file on disk can be read twice");

    // Without blocking even so, in case it was swapped for a FIFO in between, and checked again.
    av->fichier.fd = ::open (chemin, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (av->fichier.fd < 0)
        return refus (juce::String (std::strerror (errno)).toLowerCase());
    if (::fstat (av->fichier.fd, &s) != 0 || ! S_ISREG (s.st_mode))
        return refus ("not a regular file (a pipe, a device or a socket): only a file on disk can be read twice");
    ::fcntl (av->fichier.fd, F_SETFL, ::fcntl (av->fichier.fd, F_GETFL) & ~O_NONBLOCK);
    tailleOctets = (juce::int64) s.st_size;

    if (auto r = ouvrirFlux(); r.failed())
        return r;
    finCoupee.reset();
    if (std::strcmp (av->format->iformat->name, "ogg") == 0)
        finCoupee = finOggManquante (av->fichier.fd, tailleOctets);

    const auto* parametres = av->format->streams[flux]->codecpar;
    nbCanaux = parametres->ch_layout.nb_channels;
    if (nbCanaux < 1 || nbCanaux > 2)
    {
        char disposition[128] = {};
        juce::String nom;
        if (parametres->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC
            && av_channel_layout_describe (&parametres->ch_layout, disposition, sizeof (disposition)) > 0)
            nom = " (" + juce::String (disposition) + ")";
        return juce::Result::fail ("only mono and stereo files can be processed; this one has " + juce::String (nbCanaux) + " channels"
                                   + nom + ": " + f.getFullPathName());
    }
    taux = parametres->sample_rate;
    if (taux <= 0)
        return refus ("its header gives no sample rate");
    // The integer depth an output's default follows; none for floats and lossy codecs.
    const auto* codec = avcodec_descriptor_get (parametres->codec_id);
    const int profondeur = parametres->bits_per_raw_sample > 0 ? parametres->bits_per_raw_sample : parametres->bits_per_coded_sample;
    if (codec != nullptr && (codec->props & AV_CODEC_PROP_LOSSY) == 0 && ! juce::String (codec->name).startsWith ("pcm_f") && profondeur > 0)
        bitsEntiers = profondeur <= 16 ? 16 : 24;

    // A PCM depth that is not its codec's whole bytes (a 7-bit WAV) is not one the decoder
    // reads as such: it would read the bytes as another depth.
    const int exacts = av_get_exact_bits_per_sample (parametres->codec_id);
    const int codes = parametres->bits_per_coded_sample;
    if (exacts > 0 && codes > 0 && codes != exacts)
        return refus ("a sample depth of " + juce::String (codes)
                      + " bits is not one this reader decodes (8, 16, 24 or 32-bit integers, 32 or 64-bit floats)");

    const auto* st = av->format->streams[flux];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && av->format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
    {
        annonces = av_rescale_q (st->duration, st->time_base, AVRational { 1, taux });
        if (avecRetard (parametres->codec_id))
        {
            // A lossy stream's timeline is where its audio is: the decoder trims the encoder's
            // delay at the start (MP3's LAME header, Opus's pre-skip, an MP4's edit list or
            // iTunSMPB), and what decodes past the timeline's end is the padding of the last
            // frame, which MP4's demuxer leaves in.
            const auto debut = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
            finLigne = av_rescale_q (debut + st->duration, st->time_base, AVRational { 1, taux });
            // An M4A from iTunes may tell its delay and padding by iTunSMPB alone, without an
            // edit list: the demuxer takes the delay from it, and its length of audio ends the
            // timeline where the padding begins.
            if (const auto* smpb = av_dict_get (av->format->metadata, "iTunSMPB", nullptr, AV_DICT_MATCH_CASE))
            {
                unsigned int retard = 0, remplissage = 0;
                unsigned long long audio = 0;
                if (std::sscanf (smpb->value, "%*x %x %x %llx", &retard, &remplissage, &audio) == 3 && audio > 0)
                    finLigne = std::min (*finLigne, av_rescale_q (debut, st->time_base, AVRational { 1, taux }) + (juce::int64) audio);
            }
            // Where the container counts the delay and padding in its length (MP3's frames,
            // Ogg's granules), the audio is shorter than the claim by those and by the frame
            // the decoder needs to start: only a shortfall beyond them is a truncation.
            const int trame = parametres->frame_size > 0 ? parametres->frame_size : 2048;
            marge = std::max<juce::int64> (0, av_rescale_q (debut, st->time_base, AVRational { 1, taux })) + parametres->initial_padding
                    + parametres->trailing_padding + 2 * trame;
        }
    }
    if (annonces)
        estimee = *annonces;
    else if (av->format->duration != AV_NOPTS_VALUE && av->format->duration > 0)
        estimee = av_rescale_q (av->format->duration, AVRational { 1, AV_TIME_BASE }, AVRational { 1, taux });
    return juce::Result::ok();
}

juce::Result Decodeur::ouvrirFlux()
{
    av->fermerFlux();
    if (::lseek (av->fichier.fd, 0, SEEK_SET) != 0)
        return refus (juce::String (std::strerror (errno)).toLowerCase());

    constexpr int tailleTampon = 64 * 1024;
    auto* tampon = static_cast<std::uint8_t*> (av_malloc (tailleTampon));
    if (tampon == nullptr)
        return refus ("out of memory");
    av->entrees.reset (avio_alloc_context (tampon, tailleTampon, 0, &av->fichier.fd, lireOctets, nullptr, chercher));
    if (av->entrees == nullptr)
    {
        av_free (tampon);
        return refus ("out of memory");
    }

    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr)
        return refus ("out of memory");
    format->pb = av->entrees.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = refuserAutreFichier;
    // The name only hints the format (by its extension); the bytes are read through `pb`. The
    // format is found first, so that a file of a known format whose header cannot be read (an
    // MP4 cut before its index) is told from one no decoder knows.
    const AVInputFormat* reconnu = nullptr;
    if (av_probe_input_buffer2 (av->entrees.get(), &reconnu, fichier.getFileName().toRawUTF8(), nullptr, 0, 0) < 0 || reconnu == nullptr)
    {
        avformat_free_context (format);
        return refus (inconnu);
    }
    if (const int e = avformat_open_input (&format, fichier.getFileName().toRawUTF8(), reconnu, nullptr); e < 0)
        return refus ("not a readable audio file: it is " + juce::String (reconnu->long_name != nullptr ? reconnu->long_name : reconnu->name)
                      + ", but damaged or cut short where its header should be (" + texteErreurAv (e) + ")");
    av->format.reset (format);
    if (const int e = avformat_find_stream_info (format, nullptr); e < 0)
        return refus ("not a readable audio file (" + texteErreurAv (e) + ")");

    flux = av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (flux < 0)
        return refus (format->nb_streams == 0 ? inconnu : juce::String ("not a readable audio file: it holds no audio"));
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if ((int) i != flux)
            format->streams[i]->discard = AVDISCARD_ALL;

    const auto* parametres = format->streams[flux]->codecpar;
    const int canaux = parametres->ch_layout.nb_channels;
    if (canaux < 1 || canaux > 2)
        return juce::Result::ok(); // ouvrir refuses it with its count
    const auto* decodeur = avcodec_find_decoder (parametres->codec_id);
    if (decodeur == nullptr)
        return refus ("no decoder for its " + juce::String (avcodec_get_name (parametres->codec_id)) + " audio");
    av->codec.reset (avcodec_alloc_context3 (decodeur));
    av->paquet.reset (av_packet_alloc());
    av->trame.reset (av_frame_alloc());
    if (av->codec == nullptr || av->paquet == nullptr || av->trame == nullptr)
        return refus ("out of memory");
    if (avcodec_parameters_to_context (av->codec.get(), parametres) < 0)
        return refus ("out of memory");
    // In the stream's time base, the decoder moves the timestamps of what it trims at the start
    // (an encoder's delay), which the end of the timeline is then counted against.
    av->codec->pkt_timebase = format->streams[flux]->time_base;
    // FLAC and WavPack frames carry checksums that their own decoders always check, and FFmpeg's
    // only when asked, and then only to log a mismatch unless told to fail on it: unchecked,
    // damaged bytes can decode as a plausible frame of wrong audio.
    if (parametres->codec_id == AV_CODEC_ID_FLAC || parametres->codec_id == AV_CODEC_ID_WAVPACK)
        av->codec->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
    if (const int e = avcodec_open2 (av->codec.get(), decodeur, nullptr); e < 0)
        return refus ("its " + juce::String (decodeur->name) + " audio cannot be decoded (" + texteErreurAv (e) + ")");

    decodes = 0;
    fini = paquetsFinis = apresDefaut = auBout = false;
    defaut.reset();
    raisonDefaut.clear();
    troncature.reset();
    echec = juce::Result::ok();
    dansTampon = donnes = 0;
    return juce::Result::ok();
}

juce::Result Decodeur::recommencer()
{
    if (auto r = ouvrirFlux(); r.failed())
    {
        fini = true;
        echec = r;
        return r;
    }
    return juce::Result::ok();
}

double Decodeur::getAvance() const
{
    if (fini)
        return 1.0;
    if (av->format == nullptr || tailleOctets <= 0)
        return 0.0;
    return juce::jlimit (0.0, 1.0, (double) avio_tell (av->format->pb) / (double) tailleOctets);
}

int Decodeur::lire (float* const* canaux, int n)
{
    int fait = 0;
    while (fait < n)
    {
        if (donnes == dansTampon && ! trameSuivante())
            break;
        const int k = std::min (n - fait, dansTampon - donnes);
        for (int c = 0; c < nbCanaux; ++c)
            std::memcpy (canaux[c] + fait, tampon.data() + (size_t) c * (size_t) capacite + (size_t) donnes, (size_t) k * sizeof (float));
        donnes += k;
        fait += k;
    }
    return fait;
}

bool Decodeur::trameSuivante()
{
    auto* codec = av->codec.get();
    auto* paquet = av->paquet.get();
    auto* trame = av->trame.get();
    while (! fini)
    {
        if (auBout)
        {
            terminer();
            return false;
        }
        const int recu = avcodec_receive_frame (codec, trame);
        if (recu == 0)
        {
            const bool vide = trame->nb_samples <= 0;
            if (! vide && apresDefaut)
            {
                // Audio after a frame that could not be decoded: what comes out would have a hole.
                fini = true;
                echec = refus ("damaged at " + instant (*defaut, taux) + " (sample " + juce::String (*defaut) + ": " + raisonDefaut
                               + "), with audio after it: it cannot be read whole");
                av_frame_unref (trame);
                return false;
            }
            if (trame->ch_layout.nb_channels != nbCanaux || trame->sample_rate != taux || ! formatConnu (trame->format))
            {
                fini = true;
                echec = refus ("its audio changes its channels, rate or sample format along the way");
                av_frame_unref (trame);
                return false;
            }
            int garder = trame->nb_samples;
            if (finLigne && ! vide && trame->best_effort_timestamp != AV_NOPTS_VALUE)
            {
                const auto debut = av_rescale_q (trame->best_effort_timestamp, av->format->streams[flux]->time_base, AVRational { 1, taux });
                garder = (int) juce::jlimit<juce::int64> (0, garder, *finLigne - debut);
                auBout = garder < trame->nb_samples;
            }
            if (garder > 0)
                convertir (*trame, garder);
            av_frame_unref (trame);
            if (garder > 0)
                return true;
            continue;
        }
        if (recu == AVERROR_EOF)
        {
            terminer();
            return false;
        }
        if (recu != AVERROR (EAGAIN))
        {
            // A frame the decoder refused: where the audio stops, unless more follows.
            if (! defaut)
            {
                defaut = decodes;
                raisonDefaut = "a frame cannot be decoded: " + texteErreurAv (recu);
            }
            continue;
        }

        if (paquetsFinis)
        {
            terminer();
            return false;
        }
        const int lu = av_read_frame (av->format.get(), paquet);
        if (lu < 0)
        {
            if (lu != AVERROR_EOF && ! defaut)
            {
                defaut = decodes;
                raisonDefaut = "cannot read on: " + texteErreurAv (lu);
            }
            paquetsFinis = true;
            avcodec_send_packet (codec, nullptr);
            continue;
        }
        if (paquet->stream_index != flux)
        {
            av_packet_unref (paquet);
            continue;
        }
        if (defaut)
            apresDefaut = true;
        const bool coupe = (paquet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        const int envoye = avcodec_send_packet (codec, paquet);
        av_packet_unref (paquet);
        if (envoye < 0 && envoye != AVERROR (EAGAIN) && ! defaut)
        {
            defaut = decodes;
            raisonDefaut = "a frame cannot be decoded: " + texteErreurAv (envoye);
        }
        if (coupe && ! defaut)
        {
            // The demuxer read less than the packet should hold: the file ends inside its data.
            // What the packet holds still decodes; what would follow it is missing.
            defaut = decodes;
            raisonDefaut = "the file ends inside its audio data";
        }
    }
    return false;
}

void Decodeur::terminer()
{
    fini = true;
    if (! echec.wasOk())
        return;
    if (defaut)
        troncature = Troncature { decodes, annonces, raisonDefaut };
    else if (annonces && decodes + marge < *annonces)
        troncature = Troncature { decodes, annonces, "fewer samples than its header claims" };
    else if (finCoupee)
        troncature = Troncature { decodes, std::nullopt, *finCoupee };
}

void Decodeur::convertir (const AVFrame& trame, int n)
{
    if (n > capacite)
    {
        capacite = n;
        tampon.assign ((size_t) capacite * (size_t) nbCanaux, 0.0f);
    }
    const auto format = (AVSampleFormat) trame.format;
    const bool planaire = av_sample_fmt_is_planar (format) != 0;
    float* d = tampon.data();
    switch (av_get_packed_sample_fmt (format))
    {
        case AV_SAMPLE_FMT_U8: copier<std::uint8_t> (trame, n, nbCanaux, planaire, d, capacite); break;
        case AV_SAMPLE_FMT_S16: copier<std::int16_t> (trame, n, nbCanaux, planaire, d, capacite); break;
        case AV_SAMPLE_FMT_S32: copier<std::int32_t> (trame, n, nbCanaux, planaire, d, capacite); break;
        case AV_SAMPLE_FMT_S64: copier<std::int64_t> (trame, n, nbCanaux, planaire, d, capacite); break;
        case AV_SAMPLE_FMT_FLT: copier<float> (trame, n, nbCanaux, planaire, d, capacite); break;
        case AV_SAMPLE_FMT_DBL: copier<double> (trame, n, nbCanaux, planaire, d, capacite); break;
        default: break; // formatConnu has refused it
    }
    dansTampon = n;
    donnes = 0;
    decodes += n;
}
}
