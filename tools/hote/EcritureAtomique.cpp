/*
 * Puts every write through a temporary file that is moved over the target at the end; the stream,
 * text and PNG forms are layers over remplacerAtomiquement.
 */
#include "hote/EcritureAtomique.h"

namespace hote
{
juce::Result remplacerAtomiquement (const juce::File& cible, const std::function<juce::Result (const juce::File& temporaire)>& ecrire)
{
    // Its destructor deletes the temporary file, so an early return leaves nothing behind.
    juce::TemporaryFile temporaire (cible);
    if (auto r = ecrire (temporaire.getFile()); r.failed())
        return r;
    if (! temporaire.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the result to " + cible.getFullPathName());
    return juce::Result::ok();
}

juce::Result ecrireAtomique (const juce::File& cible, const std::function<bool (juce::OutputStream&)>& ecrire)
{
    return remplacerAtomiquement (cible, [&] (const juce::File& temporaire) {
        const auto echec = juce::Result::fail ("cannot write " + cible.getFullPathName());
        // The stream belongs to this lambda and closes as it returns, before the move over the
        // target.
        auto flux = temporaire.createOutputStream();
        if (flux == nullptr || ! ecrire (*flux))
            return echec;
        // A full disk shows only once the buffered bytes go out.
        flux->flush();
        return flux->getStatus().wasOk() ? juce::Result::ok() : echec;
    });
}

juce::Result ecrireTexte (const juce::File& cible, const juce::String& texte)
{
    // The two false flags mean no UTF-16 and no byte order mark; the null leaves line endings as
    // they are.
    return ecrireAtomique (cible, [&texte] (juce::OutputStream& flux) { return flux.writeText (texte, false, false, nullptr); });
}

juce::Result ecrirePng (const juce::Image& image, const juce::File& cible)
{
    return ecrireAtomique (cible, [&image] (juce::OutputStream& flux) { return juce::PNGImageFormat().writeImageToStream (image, flux); });
}
}
