/*
 * Runs an accept loop on a thread of its own: opening the port starts the thread, each accepted
 * socket passes through admettre and then createConnectionObject, and a socket refused by either
 * is closed as its unique_ptr goes.
 */
#include "reseau/Serveur.h"

#include <sys/socket.h>

namespace mirelda::reseau
{
Serveur::Serveur() : juce::Thread ("Serveur Mirelda") {}

Serveur::~Serveur() { stop(); }

bool Serveur::beginWaitingForSocket (int port, const juce::String& adresse)
{
    stop();

    if (! portValide (port))
        return false;

    socket = std::make_unique<juce::StreamingSocket>();
    if (socket->createListener (port, adresse))
    {
        startThread();
        return true;
    }

    socket.reset();
    return false;
}

void Serveur::stop()
{
    signalThreadShouldExit();
    // Shutting the listening socket down wakes the thread from accept().
    if (socket != nullptr)
        ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);
    stopThread (-1);
    // Freed only after the thread has ended, since run uses the pointer without a lock; the -1
    // above waits with no time limit.
    socket.reset();
}

int Serveur::getBoundPort() const noexcept { return socket != nullptr ? socket->getBoundPort() : -1; }

void Serveur::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (socket->waitForNextConnection());
        if (client != nullptr && ! threadShouldExit() && admettre (*client))
            if (auto* connexion = createConnectionObject())
                connexion->initialiseWithSocket (std::move (client));
    }
}
}
