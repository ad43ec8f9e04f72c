#pragma once

#include "hote/lot/MasterisationLot.h"

namespace hote
{
/** Runs the batch and shows it as the command does: each file's line, redrawn in place on a
    terminal, else a line as each file ends; the album's lines; the summary; the errors. Returns
    the batch's exit code. */
int afficherLot (const DemandeLot& demande);
}
