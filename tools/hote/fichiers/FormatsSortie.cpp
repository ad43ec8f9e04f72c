#include "hote/fichiers/FormatsSortie.h"

extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <charconv>

namespace hote
{
namespace
{
/** A codec a container may take, and what the options may ask of it. */
struct CodecSortie
{
    const char* mot;
    const char* encodeur; // lossless: none for PCM, whose encoder the container and depth pick
    bool avecPerte;
    std::vector<int> profondeurs;  // lossless: the depths a delivery takes
    int debitDefaut;               // kbit/s; 0: none (lossless, or a quality by default)
    int qualiteDefaut;             // a VBR quality by default; -1: none
    int debitMin, debitMax;        // kbit/s
    std::vector<int> debitsPermis; // when the codec takes only these (MPEG audio's)
    const char* prefixeQualite;    // "v" (LAME), "q" (Vorbis), or none
    int qualiteMin, qualiteMax;
};

// The defaults are what a delivery of each takes without a second thought: MP3 at its highest
// constant rate, AAC-LC and Opus transparent for stereo music, Vorbis at q6 (some 192 kbit/s).
// clang-format off
const CodecSortie tableCodecs[] = {
    { "pcm",    nullptr,      false, { 16, 24, 32 }, 0,   -1, 0,  0,   {}, nullptr, 0, 0 },
    { "flac",   "flac",       false, { 16, 24 },     0,   -1, 0,  0,   {}, nullptr, 0, 0 },
    { "alac",   "alac",       false, { 16, 24 },     0,   -1, 0,  0,   {}, nullptr, 0, 0 },
    { "mp3",    "libmp3lame", true,  {},             320, -1, 32, 320,
      { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 }, "v", 0, 9 },
    { "aac",    "aac",        true,  {},             256, -1, 16, 512, {}, nullptr, 0, 0 },
    { "opus",   "libopus",    true,  {},             160, -1, 6,  510, {}, nullptr, 0, 0 },
    { "vorbis", "libvorbis",  true,  {},             0,   6,  32, 500, {}, "q", 0, 10 },
};

/** A container an extension picks: the codecs it takes, its default first. */
struct ConteneurSortie
{
    const char* nom;
    std::vector<const char*> extensions;
    const char* muxeur;
    std::vector<const char*> codecs;
    std::vector<const char*> pcm; // the PCM encoders at 16, 24 and 32 (float) bits, in the container's byte order
    bool rf64Toujours;
};

const ConteneurSortie tableConteneurs[] = {
    { "WAV",  { "wav", "bwf" },       "wav",  { "pcm" },           { "pcm_s16le", "pcm_s24le", "pcm_f32le" }, false },
    { "RF64", { "rf64" },        "wav",  { "pcm" },           { "pcm_s16le", "pcm_s24le", "pcm_f32le" }, true },
    { "AIFF", { "aif", "aiff" }, "aiff", { "pcm" },           { "pcm_s16be", "pcm_s24be", "pcm_f32be" }, false },
    { "FLAC", { "flac" },        "flac", { "flac" },          {}, false },
    { "MP3",  { "mp3" },         "mp3",  { "mp3" },           {}, false },
    { "M4A",  { "m4a" },         "ipod", { "aac", "alac" },   {}, false },
    { "Ogg",  { "opus" },        "ogg",  { "opus" },          {}, false },
    { "Ogg",  { "ogg" },         "ogg",  { "vorbis", "opus" }, {}, false },
};
// clang-format on

/** "a, b or c". */
juce::String listeMots (const juce::StringArray& mots)
{
    if (mots.size() < 2)
        return mots.joinIntoString ("");
    return mots.joinIntoString (", ", 0, mots.size() - 1) + " or " + mots[mots.size() - 1];
}

const CodecSortie* codecNomme (const juce::String& mot)
{
    for (const auto& c : tableCodecs)
        if (mot == c.mot)
            return &c;
    return nullptr;
}

/** A whole number in `texte` (digits only), none otherwise or out of int's range. */
std::optional<int> entierSeul (std::string_view texte)
{
    int n = 0;
    const auto [fin, erreur] = std::from_chars (texte.data(), texte.data() + texte.size(), n);
    if (texte.empty() || erreur != std::errc() || fin != texte.data() + texte.size() || texte[0] == '-' || texte[0] == '+')
        return std::nullopt;
    return n;
}

/** What `codec` takes for --bitrate, in words for a refusal. */
juce::String debitsPris (const CodecSortie& codec)
{
    juce::String mots = juce::String (codec.debitMin) + " to " + juce::String (codec.debitMax) + " kbit/s";
    if (! codec.debitsPermis.empty())
    {
        juce::StringArray permis;
        for (int d : codec.debitsPermis)
            permis.add (juce::String (d));
        mots = listeMots (permis) + " kbit/s (CBR)";
    }
    if (codec.prefixeQualite != nullptr)
        mots += juce::String (" or ") + codec.prefixeQualite + juce::String (codec.qualiteMin) + " to " + codec.prefixeQualite
                + juce::String (codec.qualiteMax) + (juce::String (codec.prefixeQualite) == "v" ? " (VBR)" : " (quality)");
    return mots;
}

/** Reads --bitrate for `codec` into `format`: kbit/s as "320" or "320k", or a quality "v2"/"q6". */
juce::Result lireDebit (const CodecSortie& codec, const juce::String& texte, FormatSortie& format)
{
    const auto refus = [&] { return juce::Result::fail ("--bitrate " + texte + ": " + codec.mot + " takes " + debitsPris (codec)); };
    const std::string t = texte.toLowerCase().toStdString();
    if (codec.prefixeQualite != nullptr && t.rfind (codec.prefixeQualite, 0) == 0)
    {
        const auto q = entierSeul (std::string_view (t).substr (1));
        if (! q || *q < codec.qualiteMin || *q > codec.qualiteMax)
            return refus();
        format.qualite = *q;
        return juce::Result::ok();
    }
    const auto k = entierSeul (t.size() > 1 && t.back() == 'k' ? std::string_view (t).substr (0, t.size() - 1) : std::string_view (t));
    if (! k || *k < codec.debitMin || *k > codec.debitMax
        || (! codec.debitsPermis.empty() && std::find (codec.debitsPermis.begin(), codec.debitsPermis.end(), *k) == codec.debitsPermis.end()))
        return refus();
    format.debit = *k * 1000;
    return juce::Result::ok();
}

juce::String extensionsConnues()
{
    juce::StringArray e;
    for (const auto& c : tableConteneurs)
        for (const char* x : c.extensions)
            e.add (juce::String (".") + x);
    return listeMots (e);
}
}

juce::Result choisirSortie (const juce::File& sortie, const DemandeSortie& demande, FormatSortie& format)
{
    const auto extension = sortie.getFileExtension().toLowerCase();
    const ConteneurSortie* conteneur = nullptr;
    for (const auto& c : tableConteneurs)
        for (const char* x : c.extensions)
            if (extension == juce::String (".") + x)
                conteneur = &c;
    if (conteneur == nullptr)
        return juce::Result::fail ("cannot write " + sortie.getFileName() + ": the output's extension picks its format, one of "
                                   + extensionsConnues());

    juce::StringArray pris;
    for (const char* c : conteneur->codecs)
        pris.add (c);
    const auto mot = demande.codec.isEmpty() ? juce::String (conteneur->codecs.front()) : demande.codec.toLowerCase();
    const auto* codec = pris.contains (mot) ? codecNomme (mot) : nullptr;
    if (codec == nullptr)
        return juce::Result::fail ("--codec " + demande.codec + ": " + extension + " takes " + listeMots (pris));

    format = {};
    format.conteneur = conteneur->nom;
    format.muxeur = conteneur->muxeur;
    format.codec = codec->mot;
    format.avecPerte = codec->avecPerte;
    format.rf64Toujours = conteneur->rf64Toujours;

    if (codec->avecPerte)
    {
        if (demande.bits)
            return juce::Result::fail ("--bits " + juce::String (*demande.bits) + ": " + codec->mot
                                       + " is lossy and takes the plug-in's floats; a depth is for WAV, RF64, AIFF and FLAC");
        format.encodeur = codec->encodeur;
        format.debitDemande = demande.debit.isNotEmpty();
        if (format.debitDemande)
        {
            if (auto r = lireDebit (*codec, demande.debit, format); r.failed())
                return r;
        }
        else if (codec->qualiteDefaut >= 0)
            format.qualite = codec->qualiteDefaut;
        else
            format.debit = codec->debitDefaut * 1000;
        if (format.qualite)
            format.debitEnMots = (juce::String (codec->prefixeQualite) == "v" ? "VBR V" : "q") + juce::String (*format.qualite);
        else
            format.debitEnMots = juce::String (*format.debit / 1000) + " kbit/s" + (codec->debitsPermis.empty() ? "" : " CBR");
        return juce::Result::ok();
    }

    if (demande.debit.isNotEmpty())
        return juce::Result::fail ("--bitrate " + demande.debit + ": " + codec->mot + " is lossless, it has no bit rate");
    const int bits = demande.bits.value_or (demande.bitsEntree.value_or (24));
    const auto& p = codec->profondeurs;
    if (std::find (p.begin(), p.end(), bits) == p.end())
    {
        juce::StringArray noms;
        for (int b : p)
            noms.add (b == 32 ? "32 (float)" : juce::String (b));
        return juce::Result::fail ("--bits " + juce::String (bits) + ": " + (bits < 16 ? "no delivery takes fewer than 16 bits; " : "")
                                   + extension + " takes " + listeMots (noms));
    }
    format.bits = bits;
    format.encodeur = codec->encodeur != nullptr ? codec->encodeur : conteneur->pcm[bits == 16 ? 0 : bits == 24 ? 1
                                                                                                                : 2];
    format.debitEnMots = "lossless";
    return juce::Result::ok();
}

std::optional<juce::String> refusTaux (FormatSortie& format, int taux)
{
    // The rates are the encoder's own list, where it has one (Opus, MP3, AAC); FLAC's limit and
    // the others' are their encoders' to refuse when they open.
    const AVCodec* encodeur = avcodec_find_encoder_by_name (format.encodeur.c_str());
    if (encodeur == nullptr || encodeur->supported_samplerates == nullptr)
        return std::nullopt;
    juce::StringArray noms;
    bool pris = false;
    for (const int* t = encodeur->supported_samplerates; *t != 0; ++t)
    {
        noms.add (juce::String (*t));
        pris = pris || *t == taux;
    }
    if (! pris)
        return format.codec + " encodes at " + listeMots (noms) + " Hz, not " + juce::String (taux)
               + " Hz: convert the input's rate first (the host resamples nothing on its own)";

    // MPEG-2 and 2.5 layer III, below 32 kHz, go no higher than 160 and 64 kbit/s.
    const int plafondMpeg = taux >= 32000 ? 320 : taux >= 16000 ? 160
                                                                : 64;
    if (format.codec != "mp3" || ! format.debit || *format.debit <= plafondMpeg * 1000)
        return std::nullopt;
    if (format.debitDemande)
        return "--bitrate " + juce::String (*format.debit / 1000) + ": mp3 at " + juce::String (taux) + " Hz takes at most "
               + juce::String (plafondMpeg) + " kbit/s";
    format.debit = plafondMpeg * 1000;
    format.debitEnMots = juce::String (plafondMpeg) + " kbit/s CBR";
    return std::nullopt;
}
}
