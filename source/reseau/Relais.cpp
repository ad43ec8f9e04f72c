/*
 * Runs jobs on the message thread for as long as a shared state stays active. Each posted job
 * holds that state itself, so it can still take the lock and test the flag after the relay is
 * destroyed.
 */
#include "reseau/Relais.h"

namespace mirelda::reseau
{
void Relais::armer()
{
    couper();
    etat = std::make_shared<Etat>();
}

bool Relais::poster (std::function<void()> travail)
{
    if (etat == nullptr || ! etat->actif)
        return false;

    return juce::MessageManager::callAsync ([e = etat, travail = std::move (travail)] {
        const std::lock_guard<std::recursive_mutex> garde (e->verrou);
        if (e->actif)
            travail();
    });
}

bool Relais::posterEtAttendre (std::function<void()> travail, const std::function<bool()>& abandonner)
{
    // Shared with the job, because this wait may give up before the job signals.
    const auto fait = std::make_shared<juce::WaitableEvent>();
    const auto e = etat;
    if (! poster ([fait, travail = std::move (travail)] { travail(); fait->signal(); }))
        return false;

    while (! fait->wait (100))
        if (! e->actif || abandonner())
            return false;
    return true;
}

void Relais::couper()
{
    if (etat == nullptr)
        return;

    etat->actif = false;
    // Waits for a job that is running on another thread; one that comes later does nothing.
    const std::lock_guard<std::recursive_mutex> garde (etat->verrou);
}
}
