#include "hote/commandes/Commandes.h"
#include "hote/fichiers/Lecture.h"
#include "hote/hebergement/Editeur.h"
#include "signaux/GenerateurSignal.h"

namespace hote
{
int commandeEditeur (const ArgumentsLus& a)
{
    OptionsEditeur options;
    options.sombre = ! a.contient ("light");
    options.echelle = a.entier ("scale");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto sortie = cwd.getChildFile (a.positionnels[0]);
    if (const auto refus = refusExtension (sortie, "editor", "a PNG", ".png"); refus.isNotEmpty())
        return refuser (refus);

    // The file is read as it plays, however long; without one, the test program, long enough for
    // Auto's six seconds and a little more.
    juce::Result r = juce::Result::ok();
    if (a.positionnels.size() == 2)
    {
        Lecture lecture;
        r = lecture.ouvrir (cwd.getChildFile (a.positionnels[1]));
        if (r.wasOk())
            r = peindreEditeur (lecture.commeSource (true), lecture.getTaux(), lecture.getNbCanaux(), options, sortie);
    }
    else
    {
        constexpr double taux = 48000.0;
        r = peindreEditeur (signaux::genererSignal (taux, 8.0), taux, options, sortie);
    }
    return r.wasOk() ? 0 : echouer (r.getErrorMessage());
}
}
