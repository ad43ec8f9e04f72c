#include "chef/Ecoute.h"

#include "reseau/Port.h"

namespace chef
{
using namespace mirelda::reseau;

bool Ecoute::ecouter()
{
    // Members connect to the first port that accepts, so the first free one is where they look.
    const int base = lirePort();
    for (int p = base; p < base + nbPorts; ++p)
        if (leader.beginWaitingForSocket (p, hoteLocal))
            return true;
    return false;
}

void Ecoute::pomper (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (0, ms));
}

bool Ecoute::pomperJusqua (const std::function<bool()>& condition, int ms)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, ms);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= fin)
            return false;
        pomper (10);
    }
    return true;
}

bool Ecoute::rassembler (double secondes)
{
    if (! ecouter())
        return false;
    pomper (juce::roundToInt (secondes * 1000.0));
    return true;
}

juce::String Ecoute::portsPris()
{
    return "ports " + juce::String (lirePort()) + " to " + juce::String (lirePort() + nbPorts - 1)
           + " are all taken (is another leader running?)";
}
}
