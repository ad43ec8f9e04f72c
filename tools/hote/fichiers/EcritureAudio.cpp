#include "hote/fichiers/EcritureAudio.h"
#include "hote/fichiers/EcritureAtomique.h"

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

    const auto possibles = format->getPossibleBitDepths();
    if (bits && ! possibles.contains (*bits))
    {
        juce::StringArray noms;
        for (int b : possibles)
            noms.add (juce::String (b));
        erreur = "--bits " + juce::String (*bits) + ": " + sortie.getFileExtension().toLowerCase() + " takes " + enumeration (noms);
        return nullptr;
    }
    return format;
}
}

juce::Result verifierSortieAudio (const juce::File& sortie, std::optional<int> bits)
{
    juce::AudioFormatManager formats;
    juce::String erreur;
    return formatEcrivant (formats, sortie, bits, erreur) != nullptr ? juce::Result::ok() : juce::Result::fail (erreur);
}

juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire)
{
    juce::AudioFormatManager formats;
    juce::String erreur;
    auto* format = formatEcrivant (formats, sortie, bits, erreur);
    if (format == nullptr)
        return juce::Result::fail (erreur);

    const int profondeur = bits ? *bits : (format->getPossibleBitDepths().contains (32) ? 32 : 24);
    Transaction seule;
    auto& t = transaction != nullptr ? *transaction : seule;
    auto r = t.ajouter (sortie, [&] (FichierTemporaire& fichier) {
        auto flux = fichier.flux();
        std::unique_ptr<juce::AudioFormatWriter> ecrivain (format->createWriterFor (flux.get(), taux, (unsigned) canaux, profondeur, {}, 0));
        if (ecrivain == nullptr)
            return juce::Result::fail ("cannot write " + sortie.getFullPathName() + ": the format refuses " + juce::String (taux) + " Hz, "
                                       + juce::String (canaux) + " channels at " + juce::String (profondeur) + " bits");
        flux.release(); // the writer owns the stream from here
        const auto ecrit = ecrire (*ecrivain);
        // The writer's last samples and its header (the lengths it could only know at the end)
        // go out as it goes, unchecked by it: the file's status, which outlives its stream, says
        // whether they went.
        ecrivain.reset();
        return ecrit;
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
