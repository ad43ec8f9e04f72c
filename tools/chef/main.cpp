// orvane-chef: a leader for the Orvane instances running on this machine.
//   orvane-chef                       live view, until Ctrl-C
//   orvane-chef list [--wait S] [--instances N] [--json]
//   orvane-chef set TARGET|--all id=value ... [--normalised] [--wait S] [--instances N]
//   orvane-chef --version
#include "chef/Arguments.h"
#include "chef/Liste.h"
#include "chef/Reglage.h"
#include "chef/Sortie.h"
#include "chef/Vue.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::String erreur;
    const auto a = chef::lireArguments (argc, argv, erreur);
    if (! a)
    {
        chef::echec (erreur + " (see orvane-chef --help)");
        return 2;
    }
    if (a->commande == chef::Commande::aide)
    {
        std::cout << chef::usage() << std::flush;
        return 0;
    }
    if (a->commande == chef::Commande::version)
    {
        std::cout << "orvane-chef " ORVANE_VERSION << std::endl;
        return 0;
    }

    // The message loop the leader's records live on; no window is ever opened.
    juce::ScopedJuceInitialiser_GUI juce;
    switch (a->commande)
    {
        case chef::Commande::liste: return chef::lister (*a);
        case chef::Commande::regler: return chef::regler (*a);
        case chef::Commande::vue:
        case chef::Commande::aide:
        case chef::Commande::version: break;
    }
    return chef::vue();
}
