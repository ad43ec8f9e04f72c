#include "reseau/Liaison.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace mirelda::reseau
{
/** What the callbacks of one connection share with it. A callback runs only while `liaison`
    is set, under `verrou`; `disconnect` clears it under the same lock, so once it returns no
    callback is running or will run, even one already posted to the message thread. Recursive,
    because a callback may itself disconnect. */
struct Liaison::Garde
{
    explicit Garde (Liaison* l) : liaison (l) {}

    std::recursive_mutex verrou;
    Liaison* liaison;
    juce::WaitableEvent traite; // a delivered message has been handled (or dropped)
};

class Liaison::Lecteur : public juce::Thread
{
public:
    Lecteur (Liaison& l, int d) : juce::Thread ("Liaison Mirelda"), liaison (l), descripteur (d) {}
    void run() override { liaison.lire (descripteur); }

private:
    Liaison& liaison;
    const int descripteur;
};

Liaison::Liaison (bool surFilMessages) : rappelsSurFilMessages (surFilMessages) {}

Liaison::~Liaison()
{
    // The derived class's disconnect() has run; this only makes sure nothing is left behind.
    disconnect();
}

bool Liaison::connectToSocket (const juce::String& hote, int port, int delaiMs)
{
    disconnect();

    if (! portValide (port))
        return false;

    auto nouveau = std::make_unique<juce::StreamingSocket>();
    if (! nouveau->connect (hote, port, delaiMs))
        return false;

    demarrer (std::move (nouveau));
    return true;
}

void Liaison::initialiseWithSocket (std::unique_ptr<juce::StreamingSocket> nouveau)
{
    disconnect();
    demarrer (std::move (nouveau));
}

void Liaison::demarrer (std::unique_ptr<juce::StreamingSocket> nouveau)
{
    const int descripteur = nouveau->getRawSocketHandle();
    {
        const std::lock_guard<std::mutex> verrou (verrouEnvoi);
        socket = std::move (nouveau);
    }

    garde = std::make_shared<Garde> (this);
    connectee = true;
    appeler ([] (Liaison& l) { l.connectionMade(); });

    lecteur = std::make_unique<Lecteur> (*this, descripteur);
    lecteur->startThread();
}

template <typename Rappel>
void Liaison::appeler (Rappel rappel)
{
    auto executer = [g = garde, rappel]
    {
        const std::lock_guard<std::recursive_mutex> verrou (g->verrou);
        if (g->liaison != nullptr)
            rappel (*g->liaison);
    };

    if (rappelsSurFilMessages)
        juce::MessageManager::callAsync (std::move (executer));
    else
        executer();
}

bool Liaison::livrer (juce::MemoryBlock message)
{
    if (! rappelsSurFilMessages)
    {
        appeler ([&message] (Liaison& l) { l.messageReceived (message); });
        return true;
    }

    // One message waits for the message thread at a time: the socket is not read meanwhile.
    garde->traite.reset();
    const bool poste = juce::MessageManager::callAsync ([g = garde, m = std::make_shared<juce::MemoryBlock> (std::move (message))]
    {
        {
            const std::lock_guard<std::recursive_mutex> verrou (g->verrou);
            if (g->liaison != nullptr)
                g->liaison->messageReceived (*m);
        }
        g->traite.signal();
    });

    while (poste && ! garde->traite.wait (100))
        if (juce::Thread::currentThreadShouldExit())
            return false;

    return ! juce::Thread::currentThreadShouldExit();
}

void Liaison::lire (int descripteur)
{
    LecteurTrames trames;
    std::uint8_t tampon[4096];

    const auto perdue = [this]
    {
        connectee = false;
        appeler ([] (Liaison& l) { l.connectionLost(); });
    };

    while (! juce::Thread::currentThreadShouldExit())
    {
        pollfd attente { descripteur, POLLIN, 0 };
        if (::poll (&attente, 1, 100) == 0)
            continue;

        const auto lus = ::recv (descripteur, tampon, sizeof (tampon), MSG_DONTWAIT);
        if (lus < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;

        if (lus <= 0 || juce::Thread::currentThreadShouldExit())
        {
            if (! juce::Thread::currentThreadShouldExit())
                perdue();
            return;
        }

        for (std::size_t debut = 0, pris = 0; debut < (std::size_t) lus; debut += pris)
        {
            switch (trames.lire (tampon + debut, (std::size_t) lus - debut, pris))
            {
                case LecteurTrames::Resultat::aSuivre:
                    break;

                case LecteurTrames::Resultat::trame:
                    if (! livrer (trames.prendreTrame()))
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
    const std::lock_guard<std::mutex> verrou (verrouEnvoi);
    if (socket == nullptr || ! connectee)
        return false;

    const int descripteur = socket->getRawSocketHandle();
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

void Liaison::disconnect()
{
    if (garde != nullptr)
    {
        {
            const std::lock_guard<std::recursive_mutex> verrou (garde->verrou);
            garde->liaison = nullptr;
        }
        garde->traite.signal();
    }

    if (lecteur != nullptr)
    {
        lecteur->signalThreadShouldExit();
        {
            const std::lock_guard<std::mutex> verrou (verrouEnvoi);
            if (socket != nullptr)
                ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);
        }
        lecteur->stopThread (-1); // it polls every 100 ms and never blocks longer
        lecteur.reset();
    }

    const std::lock_guard<std::mutex> verrou (verrouEnvoi);
    socket.reset();
    connectee = false;
}

bool Liaison::isConnected() const { return connectee; }
}
