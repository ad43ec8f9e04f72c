#include "reseau/Chef.h"

#include "reseau/Messages.h"
#include "reseau/SocketsLocaux.h"

#include <unistd.h>

namespace mirelda::reseau
{
Chef::Chef() = default;

Chef::~Chef()
{
    // No new connection first: the server's thread reads `jeton` when it refuses one.
    stop();
    jeton.reset();
    surChangement = nullptr;
    surRefus = nullptr;

    {
        const std::lock_guard<std::mutex> garde (verrou);
        clients.clear();
    }
    membres.clear();
}

bool Chef::admettre (const juce::StreamingSocket& socket)
{
    // TCP says nothing of who is at the other end: the kernel's record of the member's own
    // socket does. Another account's process would otherwise be listed beside the user's own
    // instances, under any name it likes, and be sent the requests meant for them.
    const auto proprietaire = proprietaireDuPair (socket.getRawSocketHandle());
    if (proprietaire == (std::uint32_t)::geteuid())
        return true;

    juce::MessageManager::callAsync ([this, proprietaire, vivant = std::weak_ptr<int> (jeton)] {
        if (vivant.lock() != nullptr && surRefus)
            surRefus (proprietaire);
    });
    return false;
}

Liaison* Chef::createConnectionObject()
{
    auto client = std::make_unique<Client> (*this);
    auto* connexion = client.get();

    const std::lock_guard<std::mutex> garde (verrou);
    // The list owns the connection; the caller only receives a plain pointer.
    clients.push_back (std::move (client));
    return connexion;
}

void Chef::traiterMessage (Client* client, const juce::var& message)
{
    // The first message creates the record. Numbers only go up, so a lost member's number is not
    // given to the next one.
    auto& fiche = membres[client];
    if (fiche.numero == 0)
        fiche.numero = compteur++;
    fiche.vuA = juce::Time::getMillisecondCounter();

    const auto type = typeDe (message);
    if (type == types::bonjour)
    {
        fiche.id = lireTexte (message, "id");
        fiche.plugin = lireTexte (message, "plugin");
        fiche.role = lireTexte (message, "role");
        fiche.version = lireTexte (message, "version");
        fiche.piste = lireTexte (message, "piste");
        fiche.logiciel = lireTexte (message, "logiciel");
        fiche.parametres = message.getProperty ("parametres", {});
    }
    else if (type == types::parametres)
        fiche.parametres = message.getProperty ("parametres", {});
    else if (type == types::piste)
        fiche.piste = lireTexte (message, "piste");
    else
        fiche.dernierMessage = message;

    if (surChangement)
        surChangement();
}

bool Chef::envoyer (const Client* client, const juce::var& message)
{
    const std::lock_guard<std::mutex> garde (verrou);
    // Only addresses are compared, so `client` itself is not dereferenced and may already be gone.
    for (auto& c : clients)
        if (c.get() == client)
            return c->sendMessage (versOctets (message));
    return false;
}

void Chef::perdu (Client* client)
{
    membres.erase (client);
    if (surChangement)
        surChangement();

    // A connection is never destroyed inside its own callback: later, if the leader still lives.
    juce::MessageManager::callAsync ([this, client, vivant = std::weak_ptr<int> (jeton)] {
        if (vivant.lock() == nullptr)
            return;

        const std::lock_guard<std::mutex> garde (verrou);
        clients.erase (std::remove_if (clients.begin(), clients.end(), [client] (const auto& c) { return c.get() == client; }),
                       clients.end());
    });
}

Chef::Client::Client (Chef& c) : Liaison (tailleMaxMessage), chef (c) {}
Chef::Client::~Client() { disconnect(); }

void Chef::Client::connectionMade() { sendMessage (versOctets (messageBienvenue())); }
void Chef::Client::connectionLost() { chef.perdu (this); }

bool Chef::Client::trameRecue (juce::MemoryBlock charge)
{
    // The capture parses the payload before `livrer` is called, so the callback holds a message
    // rather than raw bytes.
    return livrer ([this, message = lireMessage (charge)] { chef.traiterMessage (this, message); });
}
}
