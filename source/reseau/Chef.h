#pragma once

#include "reseau/Serveur.h"

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mirelda::reseau
{
/** What the leader knows of one member, from its messages. */
struct FicheMembre
{
    int numero = 0; // 0 until numbered
    juce::String id, plugin, role, version, piste, logiciel;
    juce::var parametres;     // the last report received
    juce::var dernierMessage; // the last message of another kind
    juce::uint32 vuA = 0;     // millisecond counter at the member's last message
};

/** The leader: accepts members on a port, keeps a record of each and says when the records
    change. Records are read and changed on the message thread only. Only members of the user
    this process runs as are taken: a connection from another account's process is closed before
    a byte of it is read, so nothing it says reaches the records, and nothing is sent to it. */
class Chef : public Serveur
{
public:
    class Client;

    Chef();
    ~Chef() override;

    /** Called on the message thread after every change of the records. */
    std::function<void()> surChangement;

    /** Called on the message thread for each connection refused because it does not come from
        this process's user: with the user who made it, or nothing when the kernel did not say
        (it is refused all the same). */
    std::function<void (std::optional<std::uint32_t>)> surRefus;

    /** Files a member's message in its record (message thread). */
    void traiterMessage (Client* client, const juce::var& message);

    /** The records, by connection (message thread). */
    const std::map<Client*, FicheMembre>& lireMembres() const noexcept { return membres; }

    /** Sends `message` to a member if it is still connected (message thread). */
    bool envoyer (const Client* client, const juce::var& message);

protected:
    bool admettre (const juce::StreamingSocket& socket) override;
    Liaison* createConnectionObject() override;

private:
    void perdu (Client* client);

    int compteur = 1; // 0 means "not numbered yet", so numbers start at 1
    std::mutex verrou;
    std::vector<std::unique_ptr<Client>> clients;
    std::shared_ptr<int> jeton = std::make_shared<int> (0);
    std::map<Client*, FicheMembre> membres;
};

class Chef::Client : public Liaison
{
public:
    explicit Client (Chef& c);
    ~Client() override;

    void connectionMade() override;
    void connectionLost() override;

protected:
    /** Parses the payload on the reader thread and files the message on the message thread. */
    bool trameRecue (juce::MemoryBlock charge) override;

private:
    Chef& chef;
};
}
