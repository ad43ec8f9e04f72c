#pragma once

#include "hote/fichiers/FichierTemporaire.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

namespace hote
{
/** Files written whole or not at all, together: each is written to a hidden temporary beside its
    target (ajouter), and valider gives them all their names, or none. Until then, and whenever
    the set fails or is dropped, every target is as it was and no temporary is left; a reader
    never sees half a file, nor the audio of a render without its report. */
class Transaction
{
public:
    /** `panne`: for tests, the failures to inject into every write of the set. */
    explicit Transaction (Panne panne = {});
    ~Transaction();
    Transaction (const Transaction&) = delete;
    Transaction& operator= (const Transaction&) = delete;

    /** Writes `cible`'s temporary: `ecrire` fills the file it is given; then its contents go to
        the disk and it is closed. Returns the first failure: the file's (the system's reason),
        else `ecrire`'s. A failure fails the whole set. */
    juce::Result ajouter (const juce::File& cible, const std::function<juce::Result (FichierTemporaire&)>& ecrire);

    /** Gives every temporary its target's name, and puts their folders on the disk. A target
        already there is replaced, and kept aside until the set is in place: if one name cannot
        be given, the names given already are taken back, the targets are as they were, and the
        message says so. */
    juce::Result valider();

private:
    struct Element
    {
        std::unique_ptr<FichierTemporaire> fichier;
        bool echange = false; // the target was there: the temporary's name holds it now
    };

    /** Takes the first `n` elements back from their targets; what it could not take back, in
        words for the message. */
    juce::String reprendre (size_t n);

    std::vector<Element> elements;
    Panne panne;
    juce::Result echec = juce::Result::ok();
};

/** One file through a stream on its temporary; `ecrire` returns false when it could not write.
    With a transaction, the file joins it, to be validated with the others; without, it replaces
    `cible` at once. */
juce::Result ecrireAtomique (const juce::File& cible, const std::function<bool (juce::OutputStream&)>& ecrire,
                             Transaction* transaction = nullptr);

/** A text file in UTF-8, the same way. */
juce::Result ecrireTexte (const juce::File& cible, const juce::String& texte, Transaction* transaction = nullptr);

/** A PNG picture, the same way. */
juce::Result ecrirePng (const juce::Image& image, const juce::File& cible, Transaction* transaction = nullptr);
}
