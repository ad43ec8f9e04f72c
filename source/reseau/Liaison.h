#pragma once

#include "reseau/Port.h"
#include "reseau/Relais.h"
#include "reseau/Trame.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

namespace mirelda::reseau
{
/** One framed connection over a loopback socket: the framework's interprocess connection with
    the same wire format and callbacks, read by our own code so that a peer cannot choose what
    we allocate, how much we queue or how long the message thread works for it:
    - a frame announcing more than the connection's limit, or a wrong magic number, ends the
      connection before anything is stored;
    - each payload is handed to `trameRecue` on the reader thread, where it is parsed and
      checked; the derived class decides what, if anything, reaches the message thread;
    - a send never raises SIGPIPE and gives up after `delaiEnvoiMs` on a peer that stops
      reading, ending the connection, so no thread of ours blocks on a peer for longer.
    `connectionMade` and `connectionLost` run on the message thread. A derived class must call
    `disconnect` in its destructor, so that no callback reaches a half-destroyed object. */
class Liaison
{
public:
    static constexpr int delaiEnvoiMs = 250;

    /** `tailleMax`: the longest payload this end accepts from its peer. */
    explicit Liaison (std::uint32_t tailleMax);
    virtual ~Liaison();

    /** Takes over a connected socket, and starts reading. */
    void initialiseWithSocket (std::unique_ptr<juce::StreamingSocket> socket);

    /** Sends `message` as one frame. False when not connected or the peer does not take it. */
    bool sendMessage (const juce::MemoryBlock& message);

    /** Closes the socket and joins the reader. No callback of this connection runs afterwards. */
    void disconnect();

    /** False from the moment the reader sees the connection end, before `connectionLost` runs. */
    bool isConnected() const;

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;

protected:
    /** Called on the reader thread with each payload, in order. Return false to stop reading
        (the connection is closing). */
    virtual bool trameRecue (juce::MemoryBlock charge) = 0;

    /** From `trameRecue`: runs `travail` on the message thread and waits until it has run, so
        that at most one of this connection's jobs waits there at a time and a flood of frames
        stalls its sender, not us. False when the connection is closing. */
    bool livrer (std::function<void()> travail);

private:
    class Lecteur;

    void lire (int descripteur);

    const std::uint32_t tailleMax;
    Relais relais; // re-armed for each socket: an old socket's jobs never run
    std::unique_ptr<Lecteur> lecteur;

    std::mutex verrouEnvoi; // serialises sends, and guards `socket`'s replacement against them
    std::unique_ptr<juce::StreamingSocket> socket;
    std::atomic<bool> connectee { false };

    JUCE_DECLARE_NON_COPYABLE (Liaison)
};
}
