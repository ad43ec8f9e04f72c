#include "chef/Vue.h"

#include "chef/Ecoute.h"
#include "chef/Liste.h"
#include "chef/Sortie.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace chef
{
namespace
{
volatile std::sig_atomic_t arret = 0;

extern "C" void demanderArret (int) { arret = 1; }
}

int vue()
{
    Ecoute ecoute;
    if (! ecoute.ecouter())
        return echec (Ecoute::portsPris());

    std::signal (SIGINT, demanderArret);
    std::signal (SIGTERM, demanderArret);

    // Reports come up to four times a second per instance: the view is drawn at most every
    // 100 ms, from the loop, never from inside the leader's callback.
    bool change = true;
    ecoute.leader.surChangement = [&change] { change = true; };

    const bool terminal = isatty (STDOUT_FILENO) != 0;
    while (arret == 0)
    {
        if (change)
        {
            change = false;
            const auto instances = ordonner (ecoute.leader);
            if (terminal)
                std::cout << "\x1b[H\x1b[2J";
            std::cout << "Leader on 127.0.0.1:" << ecoute.port() << ", " << (int) instances.size()
                      << (instances.size() == 1 ? " instance" : " instances") << " (Ctrl-C to stop)\n"
                      << (instances.empty() ? juce::String() : tableau (instances)) << '\n' << std::flush;
        }
        Ecoute::pomper (100);
    }
    return 0;
}
}
