#pragma once

#include "reseau/Port.h"
#include "reseau/Trame.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

namespace mirelda::reseau
{
/** One framed connection over a loopback socket: the framework's interprocess connection with
    the same wire format, callbacks and names, read by our own code so that a peer cannot choose
    what we allocate or how much we queue:
    - a frame announcing more than `tailleMaxMessage` bytes, or a wrong magic number, ends the
      connection before anything is stored;
    - at most one received message waits for the message thread at a time; until it has been
      handled the socket is not read, so a flood of frames stalls its sender, not us;
    - a send never raises SIGPIPE and gives up after `delaiEnvoiMs` on a peer that stops
      reading, ending the connection, so no thread of ours blocks on a peer for longer.
    A derived class must call `disconnect` in its destructor, so that no callback reaches a
    half-destroyed object. */
class Liaison
{
public:
    static constexpr int delaiEnvoiMs = 250;

    explicit Liaison (bool rappelsSurFilMessages);
    virtual ~Liaison();

    /** Connects to `hote`:`port` within `delaiMs`, and starts reading. */
    bool connectToSocket (const juce::String& hote, int port, int delaiMs);

    /** Takes over a socket the server accepted, and starts reading. */
    void initialiseWithSocket (std::unique_ptr<juce::StreamingSocket> socket);

    /** Sends `message` as one frame. False when not connected or the peer does not take it. */
    bool sendMessage (const juce::MemoryBlock& message);

    /** Closes the socket and joins the reader. No callback of this connection runs afterwards. */
    void disconnect();

    bool isConnected() const;

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;

private:
    class Lecteur;
    struct Garde;

    void demarrer (std::unique_ptr<juce::StreamingSocket> nouveau);
    void lire (int descripteur);
    bool livrer (juce::MemoryBlock message);
    template <typename Rappel> void appeler (Rappel rappel);

    const bool rappelsSurFilMessages;
    std::shared_ptr<Garde> garde;    // replaced only while no reader runs
    std::unique_ptr<Lecteur> lecteur;

    std::mutex verrouEnvoi;          // serialises sends, and guards `socket`'s replacement against them
    std::unique_ptr<juce::StreamingSocket> socket;
    std::atomic<bool> connectee { false };

    JUCE_DECLARE_NON_COPYABLE (Liaison)
};
}
