#pragma once

#include "hote/rapport/Colonnes.h"

#include <vector>

namespace hote
{
/** The engine's CLIP and LIMIT reductions over the output's time axis, for the picture: per
    column, the deepest reduction of the chunks that reached it, dB (0 where none did). */
class CourbesMoteur
{
public:
    CourbesMoteur (juce::int64 longueur, int nbColonnes);

    /** One engine chunk: n samples from `position` on the output's time axis (what lies before
        0 or past the length, the latency's lead and tail, is left out), and the deepest CLIP
        and LIMIT reductions it published, dB. */
    void ajouter (juce::int64 position, int n, float clipDb, float limitDb);

    const std::vector<float>& clip() const noexcept { return clips; }
    const std::vector<float>& limit() const noexcept { return limits; }

private:
    Colonnes decoupe;
    std::vector<float> clips, limits;
};
}
