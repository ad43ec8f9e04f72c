#pragma once

#include "hote/LigneCommande.h"

namespace hote
{
/** orvane-hote's commands, with what each takes. */
const std::vector<Commande>& commandesHote();

/** The commands of orvane-hote, one file each; commandesHote() declares what each takes. Each
    refuses a bad value before any work (exit code 2) and fails with 1 on a failure at work. */
int commandeInfo (const ArgumentsLus& a);
int commandeRendu (const ArgumentsLus& a);
int commandeAnalyse (const ArgumentsLus& a);
int commandeSignal (const ArgumentsLus& a);
int commandeEditeur (const ArgumentsLus& a);
}
