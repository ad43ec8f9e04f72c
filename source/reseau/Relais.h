#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace mirelda::reseau
{
/** Work handed to the message thread on behalf of an object that may be gone by the time the
    work comes up: a job runs only while the relay is on, and once `couper` has returned no job
    is running or will run, even one already posted. A job may itself cut the relay. */
class Relais
{
public:
    Relais() = default;
    ~Relais() { couper(); }

    /** Switches the relay on for new jobs; jobs posted before stay dead. Never while another
        thread posts through this relay. */
    void armer();

    /** Posts `travail` to the message thread; false when the relay is off or nothing could be
        posted. */
    bool poster (std::function<void()> travail);

    /** As `poster`, then waits until the job has run, or until the relay is cut or `abandonner`
        says to stop waiting (both looked at every 100 ms). False when the job did not run. */
    bool posterEtAttendre (std::function<void()> travail, const std::function<bool()>& abandonner);

    void couper();

private:
    struct Etat
    {
        std::recursive_mutex verrou; // recursive: a job may cut its own relay
        std::atomic<bool> actif { true };
    };

    std::shared_ptr<Etat> etat;

    JUCE_DECLARE_NON_COPYABLE (Relais)
};
}
