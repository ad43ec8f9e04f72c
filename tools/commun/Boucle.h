#pragma once

#include <functional>

namespace outils
{
/** A tool's message loop, run until a condition holds, a deadline passes or SIGINT or SIGTERM
    comes. It sleeps in the loop's own wait between messages: an idle tool wakes about once every
    two seconds, not a thousand times a second. Message thread only, after JUCE's initialisation. */
class Boucle
{
public:
    Boucle();
    ~Boucle();

    /** Runs the loop until `condition` holds (looked at after each message), `ms` have passed
        (never, when negative) or a stop signal came; says whether the condition held. */
    bool tournerJusqua (const std::function<bool()>& condition, int ms);

    /** From now on, SIGINT and SIGTERM end the loop instead of the process. */
    void arreterSurSignal();

    bool arretDemande() const noexcept;

    /** Wakes the loop once, `ms` from now (a later call replaces an earlier one). */
    void reveillerDans (int ms);

private:
    int minuterie = -1; // a timerfd the loop polls with its other descriptors
};
}
