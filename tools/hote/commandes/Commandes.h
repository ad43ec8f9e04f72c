#pragma once

#include "hote/commandes/LigneCommande.h"

namespace hote
{
/** orvane-hote: its commands, with what each takes. */
const Programme& programmeHote();

/** The commands of orvane-hote, one file each; programmeHote() declares what each takes, and its
    parser has checked every value against its kind and range. Each refuses what holds together
    badly before any work (exit code 2) and fails with 1 on a failure at work. */
int commandeInfo (const ArgumentsLus& a);
int commandeRendu (const ArgumentsLus& a);
int commandeAnalyse (const ArgumentsLus& a);
int commandeSignal (const ArgumentsLus& a);
int commandeEtiquetage (const ArgumentsLus& a);
int commandeEditeur (const ArgumentsLus& a);
}
