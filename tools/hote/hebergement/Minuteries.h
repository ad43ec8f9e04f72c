#pragma once

#include <functional>
#include <vector>

namespace hote
{
/** Message-thread timers on the clock of the audio played rather than the wall clock: the host
    plays faster than real time, and what is timed (Auto's listening, the meters' fall) must
    pass as it would at the audio's pace. */
class Minuteries
{
public:
    /** Milliseconds of audio played; the clock the timed code is given. */
    double maintenantMs = 0.0;

    /** A timer whose first tick comes one period after the start. */
    void ajouter (double periodeMs, std::function<void()> top);

    /** Moves the clock on by `ms`, firing in time order every tick that falls within; during a
        tick the clock reads that tick's time. */
    void avancer (double ms);

private:
    struct Minuterie
    {
        double periodeMs;
        double prochainMs;
        std::function<void()> top;
    };
    std::vector<Minuterie> minuteries;
};
}
