#pragma once

#include "reseau/Demandes.h"
#include "reseau/Liaison.h"
#include "reseau/Relais.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace mirelda::reseau
{
/** An instance's side of the network: a low-priority thread that looks for a leader of this
    process's user on the loopback ports, introduces the instance, reports its parameters when
    they change, forwards its track name and hands the leader's requests to the callbacks.
    Without a leader it keeps looking, and the instance works as it does without a network. */
class Membre : public juce::Thread
{
public:
    /** How long the member waits, in milliseconds. */
    struct Delais
    {
        /** While connected: how often the report is compared with the last one sent, and the
            shortest time between two applications of the leader's requests, so that a parameter
            takes at most four requests a second, each a gesture the host records (undo entries,
            automation writes): the leader sees no change faster than the reports that confirm it. */
        int periode = 250;
        /** The longest wait between two searches for a leader: one starting up is found within it. */
        int rechercheMax = 2000;
        /** How long a connection attempt may take. */
        int connexion = 250;
    };

    Membre (const juce::String& plugin, const juce::String& role, const juce::String& version);
    Membre (const juce::String& plugin, const juce::String& role, const juce::String& version, Delais delais);
    ~Membre() override;

    void run() override;

    /** Sends `message` if connected; drops it otherwise. */
    void envoyer (const juce::var& message);

    /** Sends a "piste" message when `nom` differs from the last track name (message thread). */
    void changerPiste (const juce::String& nom);

    juce::var messageBonjour();

    /** Takes a message from the leader, on its connection's reader thread: a "regler" is checked
        there and waits, collapsed with the other requests for its parameter, until the member
        thread hands it to the message thread; a "bienvenue" does nothing; any other message
        goes to `autreMessage`. Nothing the leader sends is parsed on the message thread. */
    void traiterMessage (const juce::var& message);

    /** Hands the waiting requests to `regler` and `reglerBrut` (message thread). */
    void appliquerDemandes();

    /** Whether a connection to a leader is up (any thread). */
    bool estConnecte() const;

    std::function<juce::var()> lireParametres;                   // the parameter report
    std::function<void (const juce::String&, float)> regler;     // parameter ID, normalised value
    std::function<void (const juce::String&, float)> reglerBrut; // parameter ID, raw value
    std::function<void (const juce::var&)> autreMessage;         // any message but "regler" and "bienvenue"
    juce::String logiciel;                                       // the host, set before the thread starts

    const juce::String plugin, role, version;
    const juce::String id;
    const Delais delais;

private:
    class Connexion;

    bool chercherChef();
    void servir();
    bool livrerDemandes();
    void rapporter();
    juce::var composerBonjour (const juce::String& pisteActuelle);

    juce::WaitableEvent arret; // wakes the wait between two searches, for the destructor only
    Relais relais;             // the requests' way to the message thread, cut first on destruction
    std::unique_ptr<Connexion> connexion;
    mutable std::mutex verrou; // guards `connexion` (replacing it, sending through it) and `piste`
    juce::String piste;
    juce::String derniersParametres; // member thread only
    Demandes demandes;
    std::atomic<bool> lotEnCours { false }; // requests have been posted to the message thread and not applied yet

    JUCE_DECLARE_NON_COPYABLE (Membre)
};
}
