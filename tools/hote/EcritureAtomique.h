#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace hote
{
/** Writes a file whole or not at all: `ecrire` fills (and closes) the temporary file beside the
    target it is given, which replaces the target only if `ecrire` succeeded, so a reader never
    sees half a file and a failure leaves the target as it was. */
juce::Result remplacerAtomiquement (const juce::File& cible, const std::function<juce::Result (const juce::File& temporaire)>& ecrire);

/** The same through a stream on the temporary file; `ecrire` returns false when it could not
    write. */
juce::Result ecrireAtomique (const juce::File& cible, const std::function<bool (juce::OutputStream&)>& ecrire);

/** A text file in UTF-8, written whole or not at all. */
juce::Result ecrireTexte (const juce::File& cible, const juce::String& texte);

/** A PNG picture, written whole or not at all. */
juce::Result ecrirePng (const juce::Image& image, const juce::File& cible);
}
