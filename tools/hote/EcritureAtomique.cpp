#include "hote/EcritureAtomique.h"

namespace hote
{
juce::Result ecrireAtomique (const juce::File& cible, const std::function<bool (juce::OutputStream&)>& ecrire)
{
    juce::TemporaryFile temporaire (cible);
    {
        auto flux = temporaire.getFile().createOutputStream();
        if (flux == nullptr || ! ecrire (*flux))
            return juce::Result::fail ("cannot write " + cible.getFullPathName());
        // A full disk shows only once the buffered bytes go out.
        flux->flush();
        if (! flux->getStatus().wasOk())
            return juce::Result::fail ("cannot write " + cible.getFullPathName());
    }
    if (! temporaire.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the result to " + cible.getFullPathName());
    return juce::Result::ok();
}

juce::Result ecrireTexte (const juce::File& cible, const juce::String& texte)
{
    return ecrireAtomique (cible, [&texte] (juce::OutputStream& flux) { return flux.writeText (texte, false, false, nullptr); });
}

juce::Result ecrirePng (const juce::Image& image, const juce::File& cible)
{
    return ecrireAtomique (cible, [&image] (juce::OutputStream& flux) { return juce::PNGImageFormat().writeImageToStream (image, flux); });
}
}
