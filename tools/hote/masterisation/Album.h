#pragma once

#include "hote/masterisation/RegleAlbum.h"
#include "hote/masterisation/SimulationFichier.h"

#include "autoreglage/Decision.h"

#include <memory>
#include <optional>
#include <vector>

namespace hote
{
/** One gain for every file of an album, chosen from the album's integrated loudness (the blocks of
    all its files gated together) so that the files keep their levels relative to each other; the
    peak rules hold over every file. The files are simulated side by side on `paralleles` threads.
    With RegleAlbum::plusForte the loudness aimed at is the loudest file's instead, as its own
    blocks gate it. Nothing when the album has no loudness to measure: all of it is silent. */
std::optional<mirelda::autoreglage::Decision> deciderAlbum (std::vector<std::unique_ptr<SimulationFichier>>& fichiers,
                                                            const mirelda::autoreglage::Visee& visee, int paralleles,
                                                            RegleAlbum regle = RegleAlbum::integree);
}
