/*
 * Works out how far a lossy encoder pushes decoded peaks and how low the limiter's ceiling must go
 * to make up for it. A preview codec's text becomes an output format; a finished render is then
 * encoded in that format to a temporary, read back and measured. The next ceiling comes from the
 * last two passes' ceilings and decoded peaks. No state is kept between calls.
 */
#include "hote/masterisation/PlafondCodec.h"
#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/Lecture.h"
#include "hote/masterisation/Cible.h"
#include "hote/rapport/CreteIdeale.h"

#include "autoreglage/CompteurSonie.h"

#include <algorithm>
#include <cmath>

namespace hote
{
namespace
{
constexpr int tailleBloc = 65536;

// clang-format off
const struct { const char* codec; const char* extension; } extensionsApercu[] = {
    { "mp3", ".mp3" }, { "aac", ".m4a" }, { "opus", ".opus" }, { "vorbis", ".ogg" },
};
// clang-format on
}

double plafondSuivant (const std::vector<EssaiCodec>& essais, double plafondVise)
{
    const auto& dernier = essais.back();
    // How much the decoded peak fell for each dB taken off the ceiling. It stays at 1 until two
    // passes exist whose ceilings differ by over 0.05 dB, and the clamp covers a peak that did not
    // fall.
    double pente = 1.0;
    if (essais.size() >= 2)
        if (const auto& avant = essais[essais.size() - 2]; avant.plafond - dernier.plafond > 0.05)
            pente = std::clamp ((avant.crete - dernier.crete) / (avant.plafond - dernier.plafond), 0.25, 1.0);
    // Towards -1.0, a first pass at -1.0 peaking at -0.4 gives -1.0 - 0.6 - 0.1 = -1.7. If that
    // one peaks at -0.7, the slope is 0.3 / 0.7, so the 0.3 left costs 0.7, and with a margin of
    // 0.2 the next is -2.6.
    const double plafond = dernier.plafond - (dernier.crete - plafondVise) / pente - margeCodec * (double) essais.size();
    // Down to a step: the plug-in's ceiling is in tenths, and rounding up could give back the margin.
    return std::floor (plafond * 10.0 + 1e-9) / 10.0;
}

juce::Result lireCodecApercu (const juce::String& texte, CodecApercu& codec)
{
    const auto mot = texte.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
    const auto debit = texte.containsChar (':') ? texte.fromFirstOccurrenceOf (":", false, false).trim() : juce::String();
    const char* extension = nullptr;
    for (const auto& e : extensionsApercu)
        if (mot == e.codec)
            extension = e.extension;
    if (extension == nullptr)
        return juce::Result::fail ("--preview-codec " + texte + ": the codecs previewed are mp3, aac, opus and vorbis, as CODEC or CODEC:BITRATE");
    if (texte.containsChar (':') && debit.isEmpty())
        return juce::Result::fail ("--preview-codec " + texte + ": no bit rate after the colon");
    codec.texte = texte;
    codec.extension = extension;
    // The bit rate is read as --bitrate reads it; its refusal names what the codec takes.
    if (auto r = choisirSortie (juce::File ("/apercu").withFileExtension (extension), { {}, {}, mot, debit }, codec.format); r.failed())
        return juce::Result::fail ("--preview-codec " + texte + ": " + r.getErrorMessage().fromFirstOccurrenceOf (": ", false, false));
    return juce::Result::ok();
}

juce::Result mesurerApercu (const juce::File& rendu, const CodecApercu& codec, bool deuxFois, MesureDecodee& mesure)
{
    Lecture source;
    if (auto r = source.ouvrir (rendu); r.failed())
        return r;
    auto format = codec.format;
    if (refusTaux (format, (int) source.getTaux()))
        if (auto r = source.ouvrir (rendu, 48000); r.failed())
            return r;
    // Read after the possible reopening at 48 kHz, since the encoder must be told the rate the
    // samples now arrive in.
    const int canaux = source.getNbCanaux();
    const double taux = source.getTaux();

    // Deletes its file on leaving scope, early returns included.
    juce::TemporaryFile encode (codec.extension);
    juce::AudioBuffer<float> bloc (canaux, tailleBloc);
    auto r = ecrireAudioFormat (nullptr, encode.getFile(), taux, canaux, format, {}, [&] (Encodeur& encodeur) {
        for (int n; (n = source.lire (bloc.getArrayOfWritePointers(), tailleBloc)) > 0;)
            if (! encodeur.ecrireFlottants (bloc.getArrayOfReadPointers(), n))
                return juce::Result::fail ("the " + format.codec + " encoder failed on " + codec.texte);
        // A failed read ends the loop as the end of the file does; this result tells them apart.
        return source.getEchec();
    });
    if (r.failed())
        return r;

    Lecture decode;
    if (auto e = decode.ouvrir (encode.getFile()); e.failed())
        return e;
    CreteIdeale crete (decode.getNbCanaux(), (int) std::lround (bordCreteIdealeSecondes * decode.getTaux()));
    mirelda::autoreglage::CompteurSonie sonie (decode.getTaux(), decode.getNbCanaux());
    for (int n; (n = decode.lire (bloc.getArrayOfWritePointers(), tailleBloc)) > 0;)
    {
        crete.ajouter (bloc.getArrayOfReadPointers(), n);
        sonie.ajouter (bloc.getArrayOfReadPointers(), n);
    }
    // Checked before any figure is stored, so a decode cut short leaves `mesure` untouched.
    if (auto e = decode.getEchec(); e.failed())
        return e;
    mesure.crete = crete.finirDb();
    mesure.clipsEchantillons = crete.getClipsEchantillons();
    mesure.clipsInterEchantillons = crete.getClipsInterEchantillons();
    mesure.sonie = sonieMesuree (sonie, deuxFois).lufs;
    return juce::Result::ok();
}
}
