#include "chef/Vue.h"

#include "commun/Boucle.h"
#include "chef/Ecoute.h"
#include "chef/Liste.h"
#include "chef/Numeros.h"
#include "chef/Sortie.h"

#include <iostream>
#include <unistd.h>

namespace chef
{
int vue()
{
    outils::Boucle boucle;
    boucle.arreterSurSignal();

    Ecoute ecoute;
    juce::String erreur, avis;
    if (! ecoute.ecouter (erreur, avis))
        return echec (erreur);
    if (avis.isNotEmpty())
        outils::ecrireRemarque (avis);

    // Reports come up to four times a second per instance: the view is drawn at most every
    // 100 ms, from the loop, never from inside the leader's callback.
    constexpr double intervalleMs = 100.0;
    bool change = false;
    double prochain = 0.0;
    ecoute.leader.surChangement = [&] {
        change = true;
        boucle.reveillerDans (juce::jmax (0, (int) (prochain - juce::Time::getMillisecondCounterHiRes()) + 1));
    };

    const bool terminal = isatty (STDOUT_FILENO) != 0;
    while (! boucle.arretDemande())
    {
        change = false;
        prochain = juce::Time::getMillisecondCounterHiRes() + intervalleMs;
        const auto instances = ordonner (ecoute.leader);
        memoriserNumeros (instances);
        if (terminal)
            std::cout << "\x1b[H\x1b[2J";
        std::cout << "Leader on 127.0.0.1:" << ecoute.port() << ", " << (int) instances.size()
                  << (instances.size() == 1 ? " instance" : " instances") << " (Ctrl-C to stop)\n"
                  << (instances.empty() ? juce::String() : tableau (instances)) << '\n';
        // Standard error shares the terminal, which every drawing clears: the refusals said
        // there are kept in view (not under -q, which keeps them unsaid).
        if (terminal && outils::parle())
            for (const auto& note : ecoute.notesRefus())
                std::cout << lisible (note) << '\n';
        std::cout << std::flush;

        boucle.tournerJusqua ([&] { return change && juce::Time::getMillisecondCounterHiRes() >= prochain; }, -1);
    }
    return 0;
}
}
