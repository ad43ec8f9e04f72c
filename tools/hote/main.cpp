// orvane-hote: a headless host for Orvane.vst3 and Orvane.lv2. `orvane-hote --help` lists its
// commands; hote/commandes/Commandes.cpp declares them and what each takes.
#include "hote/commandes/Commandes.h"
#include "hote/fichiers/FichierTemporaire.h"
#include "hote/lot/Lot.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Ctrl-C or a kill leaves no temporary file behind.
    hote::temporaires::nettoyerSurSignal();
    hote::lierAuParent();
    juce::ScopedJuceInitialiser_GUI juce;
    return outils::executerLigne (hote::programmeHote(), argc, argv);
}
