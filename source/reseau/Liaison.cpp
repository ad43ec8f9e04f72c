/*
 * Carries framed messages both ways over one stream socket. A reader thread waits for bytes, cuts
 * them into frames and hands each to trameRecue, while connection events and the work given to
 * livrer pass through relais. sendMessage writes from its caller's thread under verrouEnvoi, which
 * also guards the socket pointer. When a send fails it shuts the socket down, and the reader,
 * woken by that, reports the loss. disconnect joins the reader before it lets the socket go.
 */
#include "reseau/Liaison.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace mirelda::reseau
{
class Liaison::Lecteur : public juce::Thread
{
public:
    Lecteur (Liaison& l, int d) : juce::Thread ("Liaison Mirelda"), liaison (l), descripteur (d) {}
    void run() override { liaison.lire (descripteur); }

private:
    Liaison& liaison;
    const int descripteur;
};

Liaison::Liaison (std::uint32_t limite) : tailleMax (limite) {}

Liaison::~Liaison()
{
    // The derived class's disconnect() has run; this only makes sure nothing is left behind.
    disconnect();
}

void Liaison::initialiseWithSocket (std::unique_ptr<juce::StreamingSocket> nouveau)
{
    disconnect();

    // Read before the move empties `nouveau`, which must not be null. The reader borrows this
    // number; the socket object keeps ownership.
    const int descripteur = nouveau->getRawSocketHandle();
    {
        const std::lock_guard<std::mutex> verrou (verrouEnvoi);
        socket = std::move (nouveau);
    }

    relais.armer();
    connectee = true;
    // Posted before the reader exists, so nothing the reader posts can come ahead of it.
    relais.poster ([this] { connectionMade(); });

    lecteur = std::make_unique<Lecteur> (*this, descripteur);
    lecteur->startThread();
}

bool Liaison::livrer (std::function<void()> travail)
{
    // The stop test looks at the calling thread, so this belongs on the reader. The second test
    // catches a stop that arrived while the work was being done.
    return relais.posterEtAttendre (std::move (travail), [] { return juce::Thread::currentThreadShouldExit(); })
           && ! juce::Thread::currentThreadShouldExit();
}

void Liaison::lire (int descripteur)
{
    LecteurTrames trames (tailleMax);
    std::uint8_t tampon[4096];

    // The flag drops at once, so sendMessage already refuses while connectionLost is still waiting
    // to run.
    const auto perdue = [this] {
        connectee = false;
        relais.poster ([this] { connectionLost(); });
    };

    while (! juce::Thread::currentThreadShouldExit())
    {
        // No time-out: an idle connection costs no wake-up, and `disconnect` wakes the reader by
        // shutting the socket down.
        pollfd attente { descripteur, POLLIN, 0 };
        if (::poll (&attente, 1, -1) <= 0)
            continue;

        const auto lus = ::recv (descripteur, tampon, sizeof (tampon), MSG_DONTWAIT);
        // Nothing to read after all, or a signal: back to waiting, not a loss.
        if (lus < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;

        if (lus <= 0 || juce::Thread::currentThreadShouldExit())
        {
            // disconnect sets the exit flag before its shutdown, so a deliberate end is not
            // reported. A shutdown by sendMessage leaves the flag clear and is.
            if (! juce::Thread::currentThreadShouldExit())
                perdue();
            return;
        }

        // One read may hold several frames or a piece of one. If the first call takes 60 of 100
        // bytes, the next starts at 60 with 40 left; `trames` outlives the read, so a partial
        // frame continues with the next one.
        for (std::size_t debut = 0, pris = 0; debut < (std::size_t) lus; debut += pris)
        {
            switch (trames.lire (tampon + debut, (std::size_t) lus - debut, pris))
            {
                case LecteurTrames::Resultat::aSuivre:
                    break;

                case LecteurTrames::Resultat::trame:
                    // False ends the reader without reporting a loss; livrer returns it once the
                    // thread has been told to stop.
                    if (! trameRecue (trames.prendreTrame()))
                        return;
                    break;

                case LecteurTrames::Resultat::refus:
                    // Past a wrong header nothing can be trusted: the stream has no way to resync.
                    ::shutdown (descripteur, SHUT_RDWR);
                    perdue();
                    return;
            }
        }
    }
}

bool Liaison::sendMessage (const juce::MemoryBlock& message)
{
    const auto trame = encoderTrame (message);
    // Held for the whole frame, so two senders cannot mix their bytes. Another sender, or
    // disconnect, may wait here until the deadline.
    const std::lock_guard<std::mutex> verrou (verrouEnvoi);
    if (socket == nullptr || ! connectee)
        return false;

    const int descripteur = socket->getRawSocketHandle();
    // One deadline for the whole frame, not one for each partial send.
    const auto limite = juce::Time::getMillisecondCounter() + (juce::uint32) delaiEnvoiMs;
    auto* octets = static_cast<const char*> (trame.getData());
    auto restants = trame.getSize();

    while (restants > 0)
    {
        // MSG_NOSIGNAL: a peer that has closed makes the send fail, not kill the host with SIGPIPE.
        const auto envoyes = ::send (descripteur, octets, restants, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (envoyes > 0)
        {
            octets += envoyes;
            restants -= (std::size_t) envoyes;
            continue;
        }

        const auto maintenant = juce::Time::getMillisecondCounter();
        // Giving up partway leaves the peer with a truncated frame, after which this stream could
        // carry no other.
        if (envoyes < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && maintenant < limite)
        {
            pollfd attente { descripteur, POLLOUT, 0 };
            ::poll (&attente, 1, (int) (limite - maintenant));
            continue;
        }

        // The peer is gone or does not read: end the connection, the reader reports the loss.
        ::shutdown (descripteur, SHUT_RDWR);
        return false;
    }
    return true;
}

// Can be called again at no cost, but not from the reader thread, which it waits for without
// limit.
void Liaison::disconnect()
{
    relais.couper();

    if (lecteur != nullptr)
    {
        lecteur->signalThreadShouldExit();
        {
            const std::lock_guard<std::mutex> verrou (verrouEnvoi);
            if (socket != nullptr)
                ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);
        }
        // Joined with the lock released, since a reader busy in sendMessage would need it. The
        // socket closes only afterwards: until then its descriptor number cannot be reused under
        // the reader.
        lecteur->stopThread (-1); // the shutdown has woken it
        lecteur.reset();
    }

    const std::lock_guard<std::mutex> verrou (verrouEnvoi);
    socket.reset();
    connectee = false;
}

bool Liaison::isConnected() const { return connectee; }
}
