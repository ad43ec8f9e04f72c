#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace hote
{
/** Writes a file whole or not at all: `ecrire` fills a temporary file beside the target, which
    replaces the target only once complete, so a reader never sees half a file and a failure
    leaves the target as it was. `ecrire` returns false when it could not write. */
juce::Result ecrireAtomique (const juce::File& cible, const std::function<bool (juce::OutputStream&)>& ecrire);

/** A text file in UTF-8, written whole or not at all. */
juce::Result ecrireTexte (const juce::File& cible, const juce::String& texte);

/** A PNG picture, written whole or not at all. */
juce::Result ecrirePng (const juce::Image& image, const juce::File& cible);
}
