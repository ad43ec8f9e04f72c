#pragma once

#include "hote/fichiers/FormatsSortie.h"
#include "hote/masterisation/Profils.h"
#include "hote/masterisation/Requete.h"
#include "hote/rapport/Niveaux.h"
#include "hote/rapport/Rapport.h"
#include "hote/rapport/Verdict.h"

#include <optional>

namespace hote
{
/** What a file's verdict is judged on: its figures as written (decoded back), or as a render
    would write them. */
struct FichierJuge
{
    double sonie = ResultatsReleves::rien;      // integrated loudness, LUFS, as the target is judged
    double creteVraie = ResultatsReleves::rien; // dBTP
    ResultatsNiveaux niveaux;
    std::optional<FormatSortie> format; // none: not judged (a render not yet written)
    double taux = 0.0;                  // Hz
    std::vector<ApercuPasse> apercus;   // the preview codecs as the file written decoded through them
};

/** The file's verdict against the request's profile (see Requete::profil): each of the row's
    checks (a written file whose clips through the profile's codec for them were not measured
    fails that check); without a profile, the target and the ceiling asked, if any. An album's file has no
    loudness check of its own: the batch judges the album's. A peak passes at up to
    0.005 dB over its bound, what the report's two decimals show as the bound itself. */
Verdict juger (const Requete& demande, const FichierJuge& fichier);

/** The loudness window of a LUFS profile around the target a render aims at: the profile's own,
    moved with a target the user gave instead. */
std::pair<double, double> fenetreSonie (const Profil& profil, double cible);
}
