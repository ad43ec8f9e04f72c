/*
 * Steps a simulated clock from one due tick to the next, so that timers of different periods
 * interleave as they would in real time.
 */
#include "hote/hebergement/Minuteries.h"

#include <algorithm>

namespace hote
{
void Minuteries::ajouter (double periodeMs, std::function<void()> top)
{
    minuteries.push_back ({ periodeMs, maintenantMs + periodeMs, std::move (top) });
}

void Minuteries::avancer (double ms)
{
    const double finMs = maintenantMs + ms;
    for (;;)
    {
        const auto suivante = std::min_element (minuteries.begin(), minuteries.end(),
                                                [] (const Minuterie& a, const Minuterie& b) { return a.prochainMs < b.prochainMs; });
        if (suivante == minuteries.end() || suivante->prochainMs > finMs)
            break;
        maintenantMs = suivante->prochainMs;
        // The next tick counts from the due time, so periods do not drift: 100, 200, 300 ms. A
        // tick due exactly at the end still fires.
        suivante->prochainMs += suivante->periodeMs;
        suivante->top();
    }
    maintenantMs = finMs;
}
}
