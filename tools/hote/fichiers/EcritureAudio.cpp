#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/Octets.h"

#include <algorithm>
#include <cmath>

namespace hote
{
namespace
{
/** Whether the framework writes that format: the ones it only reads (MP3 and the system's) have
    no bit depth to write at. */
bool ecrit (juce::AudioFormat& format)
{
    return ! format.getPossibleBitDepths().isEmpty();
}

/** No delivery takes fewer bits: a file at 8 bits has some 48 dB of range, and the dither that
    would keep its low levels clean weighs 0.1 dB at a ceiling of -1 dBTP. */
constexpr int profondeurMinimale = 16;

/** The depths `format` writes that a delivery takes. */
juce::Array<int> profondeursLivrables (juce::AudioFormat& format)
{
    juce::Array<int> profondeurs;
    for (int b : format.getPossibleBitDepths())
        if (b >= profondeurMinimale)
            profondeurs.add (b);
    return profondeurs;
}

/** "a, b or c". */
juce::String enumeration (const juce::StringArray& mots)
{
    if (mots.size() < 2)
        return mots.joinIntoString ("");
    return mots.joinIntoString (", ", 0, mots.size() - 1) + " or " + mots[mots.size() - 1];
}

/** The format that writes files of `sortie`'s extension at `bits` bits (none: its default), or
    null with `erreur` set. `formats` is empty and holds the format afterwards. */
juce::AudioFormat* formatEcrivant (juce::AudioFormatManager& formats, const juce::File& sortie, std::optional<int> bits,
                                   juce::String& erreur)
{
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (sortie.getFileExtension());
    if (format == nullptr || ! ecrit (*format))
    {
        juce::StringArray extensions;
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            if (ecrit (*formats.getKnownFormat (i)))
                extensions.addArray (formats.getKnownFormat (i)->getFileExtensions());
        erreur = "cannot write " + sortie.getFileName() + ": the output's extension picks its format, one of " + enumeration (extensions);
        return nullptr;
    }

    const auto possibles = profondeursLivrables (*format);
    if (bits && ! possibles.contains (*bits))
    {
        juce::StringArray noms;
        for (int b : possibles)
            noms.add (juce::String (b));
        erreur = "--bits " + juce::String (*bits) + ": " + (*bits < profondeurMinimale ? "no delivery takes fewer than 16 bits; " : "")
                 + sortie.getFileExtension().toLowerCase() + " takes " + enumeration (noms);
        return nullptr;
    }
    return format;
}

/** The framework's names for the bext keys FFmpeg's WAV writer takes; it has none for a UMID,
    which its chunk of version 0 does not hold. */
juce::StringPairArray metadonneesDuCadriciel (const MetadonneesConteneur& metadonnees)
{
    static const std::pair<const char*, const char*> noms[] = {
        { "description", juce::WavAudioFormat::bwavDescription },
        { "originator", juce::WavAudioFormat::bwavOriginator },
        { "originator_reference", juce::WavAudioFormat::bwavOriginatorRef },
        { "origination_date", juce::WavAudioFormat::bwavOriginationDate },
        { "origination_time", juce::WavAudioFormat::bwavOriginationTime },
        { "time_reference", juce::WavAudioFormat::bwavTimeReference },
        { "coding_history", juce::WavAudioFormat::bwavCodingHistory },
    };
    juce::StringPairArray valeurs;
    for (const auto& [cle, valeur] : metadonnees)
    {
        for (const auto& [ffmpeg, cadriciel] : noms)
            if (cle == ffmpeg)
                valeurs.set (cadriciel, juce::String::fromUTF8 (valeur.c_str()));
    }
    return valeurs;
}

/** The depth `format` writes at for `bits` (none: 32-bit float where it has it, else 24). */
int profondeur (juce::AudioFormat& format, std::optional<int> bits)
{
    return bits ? *bits : (format.getPossibleBitDepths().contains (32) ? 32 : 24);
}
}

EcritureEchantillons::EcritureEchantillons (juce::AudioFormatWriter& e, ModeDither mode, double taux, std::uint64_t graine, int nbCanaux,
                                            int tailleMax)
    : ecrivain (e), canaux (nbCanaux)
{
    if (ecrivain.isFloatingPoint())
        return;
    quantificateur.emplace ((int) ecrivain.getBitsPerSample(), mode, nbCanaux, taux, graine);
    dimensionner (tailleMax);
}

void EcritureEchantillons::dimensionner (int n)
{
    taille = std::max (1, n);
    entiers.resize ((size_t) (canaux * taille));
    relus.resize ((size_t) (canaux * taille));
    // The writer reads channels up to a null one.
    lignesEntiers.assign ((size_t) canaux + 1, nullptr);
    lignesRelues.assign ((size_t) canaux, nullptr);
    for (int c = 0; c < canaux; ++c)
    {
        lignesEntiers[(size_t) c] = entiers.data() + c * taille;
        lignesRelues[(size_t) c] = relus.data() + c * taille;
    }
}

bool EcritureEchantillons::ecrire (const float* const* echantillons, int n)
{
    if (! quantificateur)
    {
        ecrits = echantillons;
        return ecrivain.writeFromFloatArrays (echantillons, canaux, n);
    }
    if (n > taille)
        dimensionner (n);
    quantificateur->quantifier (echantillons, lignesEntiers.data(), n);

    // The framework's integer writers take 32-bit values left-justified and keep their top bits:
    // a product, since a negative value shifted left is undefined before C++20.
    const int bits = quantificateur->getBits();
    const std::int32_t justification = std::int32_t (1) << (32 - bits);
    const float versFlottant = (float) std::ldexp (1.0, 1 - bits);
    for (int c = 0; c < canaux; ++c)
    {
        std::int32_t* v = lignesEntiers[(size_t) c];
        float* relu = lignesRelues[(size_t) c];
        for (int i = 0; i < n; ++i)
        {
            relu[i] = (float) v[i] * versFlottant;
            v[i] *= justification;
        }
    }
    ecrits = lignesRelues.data();
    return ecrivain.write (const_cast<const int**> (lignesEntiers.data()), n);
}

juce::Result verifierSortieAudio (const juce::File& sortie, std::optional<int> bits)
{
    juce::AudioFormatManager formats;
    juce::String erreur;
    return formatEcrivant (formats, sortie, bits, erreur) != nullptr ? juce::Result::ok() : juce::Result::fail (erreur);
}

std::optional<int> profondeurSortie (const juce::File& sortie, std::optional<int> bits)
{
    juce::AudioFormatManager formats;
    juce::String erreur;
    auto* format = formatEcrivant (formats, sortie, bits, erreur);
    return format != nullptr ? std::optional<int> (profondeur (*format, bits)) : std::nullopt;
}

juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire)
{
    return ecrireAudio (transaction, sortie, taux, canaux, bits, {}, {}, ecrire);
}

juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const MetadonneesConteneur& metadonnees, const std::function<juce::Result (const juce::File&)>& achever,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire)
{
    juce::AudioFormatManager formats;
    juce::String erreur;
    auto* format = formatEcrivant (formats, sortie, bits, erreur);
    if (format == nullptr)
        return juce::Result::fail (erreur);

    const int nbBits = profondeur (*format, bits);
    Transaction seule;
    auto& t = transaction != nullptr ? *transaction : seule;
    auto r = t.ajouter (sortie, [&] (FichierTemporaire& fichier) {
        auto flux = fichier.flux();
        std::unique_ptr<juce::AudioFormatWriter> ecrivain (format->createWriterFor (flux.get(), taux, (unsigned) canaux, nbBits,
                                                                                    metadonneesDuCadriciel (metadonnees), 0));
        if (ecrivain == nullptr)
            return juce::Result::fail ("cannot write " + sortie.getFullPathName() + ": the format refuses " + juce::String (taux) + " Hz, "
                                       + juce::String (canaux) + " channels at " + juce::String (nbBits) + " bits");
        flux.release(); // the writer owns the stream from here
        const auto ecrit = ecrire (*ecrivain);
        // The writer's last samples and its header (the lengths it could only know at the end)
        // go out as it goes, unchecked by it: the file's status, which outlives its stream, says
        // whether they went.
        ecrivain.reset();
        if (ecrit.failed() || fichier.etat().failed() || ! achever)
            return ecrit;
        return achever (juce::File (depuisOctets (fichier.getChemin())));
    });
    if (r.failed() || transaction != nullptr)
        return r;
    return seule.valider();
}

juce::Result ecrireAudio (const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire)
{
    return ecrireAudio (nullptr, sortie, taux, canaux, bits, ecrire);
}
}
