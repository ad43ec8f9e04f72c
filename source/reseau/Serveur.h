#pragma once

#include "reseau/Liaison.h"

namespace mirelda::reseau
{
/** Accepts connections on one port, as the framework's interprocess connection server does,
    and hands each accepted socket to a connection the derived class makes. */
class Serveur : private juce::Thread
{
public:
    Serveur();
    ~Serveur() override;

    /** Listens on `port` of `adresse` and starts accepting. False when the port is taken. */
    bool beginWaitingForSocket (int port, const juce::String& adresse);

    /** Stops accepting and closes the port; connections already made are not touched. */
    void stop();

    int getBoundPort() const noexcept;

protected:
    /** Called on the server's thread for each accepted socket, before anything is read from it:
        false closes it. */
    virtual bool admettre (const juce::StreamingSocket& socket) = 0;

    /** Called on the server's thread for each admitted socket. The returned connection stays
        the derived class's to own; null refuses the socket. */
    virtual Liaison* createConnectionObject() = 0;

private:
    void run() override;

    std::unique_ptr<juce::StreamingSocket> socket;
};
}
