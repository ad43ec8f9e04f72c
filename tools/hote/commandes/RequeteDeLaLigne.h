#pragma once

#include "hote/masterisation/Requete.h"

namespace hote
{
/** The request's part of a render's command line, each value read once into `requete`: the
    module, block, bits, target or profile, gain, ceiling and Auto options (which the parser has
    checked one by one) and the id=value settings in `donnes`; `lot`: the line is a batch's,
    whose --album goes into `album`. The refusal, one line, of what does not hold together or is
    no setting; empty when all is well. */
juce::String depuisLaLigne (const ArgumentsLus& a, const juce::StringArray& donnes, bool lot, Requete& requete, bool& album);

/** With a profile, what its deliverable sets where the line leaves it (see Livrable): the rate,
    and, for an output of the deliverable's extension (a batch's always are), its depth and bit
    rate. `sortie`: the single render's output; none for a batch. */
void appliquerLivrable (const ArgumentsLus& a, const juce::File& sortie, Requete& requete);
}
