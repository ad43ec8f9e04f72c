#pragma once

#include "hote/hebergement/Passage.h"
#include "hote/masterisation/Profils.h"
#include "hote/masterisation/Requete.h"
#include "hote/rapport/Niveaux.h"
#include "hote/rapport/Rapport.h"

#include "autoreglage/Decision.h"

#include <optional>
#include <vector>

namespace hote
{
/** What came of a render: its report, and what to tell the user. */
struct IssueMasterisation
{
    RapportFichier rapport;
    juce::StringArray lignes;
    std::optional<Troncature> troncature; // the input ended before its header says: the output is what it held
};

/** Reads the whole of `lecture` again for its plain levels (see MesureNiveaux). */
juce::Result mesurerNiveaux (Lecture& lecture, ResultatsNiveaux& niveaux, const std::function<void (double)>& avance = {});

/** The gain, to the tenth of a dB and within the Input's reach, that takes a file of those
    levels to an RMS profile's target; none for silence. */
std::optional<double> gainVersNiveau (const Profil& profil, const ResultatsNiveaux& entree);

/** The settings of the line the engine's simulations take (balance and softness, Auto's by
    default), limited and snapped as the module will take them, under that ceiling. */
Reglages reglagesDesSimulations (const std::vector<Reglage>& reglages, double plafond);

/** Renders one file through the module, as the request asks; its caller checked the request's
    outputs (see verifierSortieAudio) and Auto's settings, if asked for, are among its own. With a target, the engine first runs over the whole
    file, as often as the choice of the gain takes (see decider), and the render applies that
    gain. With a report or a picture asked for, the file and the output are measured as they go
    by, and the engine runs once more beside the module for its own figures. `progression` hears
    each stage, in the words the user reads ("analysing", "rendering", "measuring"), and how far
    through the file it is. The output, the report and the picture take their names together,
    once all three are complete: a render that fails leaves none of them, and what they replace
    as it was. */
juce::Result masteriser (const Requete& demande, IssueMasterisation& issue,
                         const std::function<void (const char* etape, double fraction)>& progression = {});
}
