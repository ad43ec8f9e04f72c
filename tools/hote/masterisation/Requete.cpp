/*
 * Compares two requests field by field, so a field added to Requete must be named here too, or two
 * requests differing only in it compare equal.
 */
#include "hote/masterisation/Requete.h"

namespace hote
{
bool Requete::operator== (const Requete& o) const
{
    // Two absent targets are equal; the presence test comes first, so neither optional is
    // dereferenced when just one is set.
    const auto visees = [] (const auto& a, const auto& b) {
        return a.has_value() == b.has_value() && (! a || (a->cible == b->cible && a->plafond == b->plafond && a->attenuation == b->attenuation));
    };
    return module == o.module && entree == o.entree && sortie == o.sortie && rapport == o.rapport && image == o.image
           && tailleBloc == o.tailleBloc && bits == o.bits && dither == o.dither && codec == o.codec && debit == o.debit && taux == o.taux && doubleMono == o.doubleMono && visees (visee, o.visee) && gain == o.gain && plafond == o.plafond
           && automatique == o.automatique && reglages == o.reglages && sansEtiquettes == o.sansEtiquettes
           && etiquettesSonie == o.etiquettesSonie && album == o.album
           && profil == o.profil && codecsApercu == o.codecsApercu;
}
}
