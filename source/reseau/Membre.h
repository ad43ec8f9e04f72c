#pragma once

#include "reseau/Liaison.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace mirelda::reseau
{
/** An instance's side of the network: a low-priority thread that looks for a leader on the
    loopback ports, introduces the instance, reports its parameters when they change, forwards
    its track name and hands the leader's requests to the callbacks. Without a leader it keeps
    looking, and the instance works as it does without a network. */
class Membre : public juce::Thread
{
public:
    Membre (const juce::String& plugin, const juce::String& role, const juce::String& version);
    ~Membre() override;

    void run() override;

    /** Sends `message` if connected; drops it otherwise. */
    void envoyer (const juce::var& message);

    /** Sends a "piste" message when `nom` differs from the last track name (message thread). */
    void changerPiste (const juce::String& nom);

    juce::var messageBonjour();

    /** Acts on a message from the leader (message thread). */
    void traiterMessage (const juce::var& message);

    bool estConnecte() const noexcept { return connecte; }

    std::function<juce::var()> lireParametres;                        // the parameter report
    std::function<void (const juce::String&, float)> regler;          // parameter ID, normalised value
    std::function<void (const juce::String&, float)> reglerBrut;      // parameter ID, raw value
    std::function<void (const juce::var&)> autreMessage;              // any message but "regler" and "bienvenue"
    juce::String logiciel;                                            // the host, set before the thread starts

    const juce::String plugin, role, version;
    const bool rappelsSurFilMessages = true;
    const juce::String id;

    /** How long the member waits between two reports while connected, and between two searches
        while not. */
    static constexpr int attenteConnecteMs = 250;
    static constexpr int attenteRechercheMs = 2000;
    static constexpr int delaiConnexionMs = 250;

private:
    class Connexion;

    bool chercherChef();

    std::unique_ptr<Connexion> connexion;
    std::mutex verrou; // guards `connexion` (replacing, destroying, sending through it) and `piste`
    juce::String piste;
    juce::String derniersParametres; // member thread only
    std::atomic<bool> connecte { false };

    JUCE_DECLARE_NON_COPYABLE (Membre)
};
}
