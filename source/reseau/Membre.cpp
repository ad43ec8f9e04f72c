#include "reseau/Membre.h"

#include "reseau/Messages.h"
#include "reseau/Port.h"
#include "reseau/SocketsLocaux.h"

#include <chrono>
#include <unistd.h>

namespace mirelda::reseau
{
class Membre::Connexion : public Liaison
{
public:
    explicit Connexion (Membre& m) : Liaison (tailleMaxDemande), membre (m) {}
    ~Connexion() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { membre.notify(); }

protected:
    bool trameRecue (juce::MemoryBlock charge) override
    {
        const auto message = lireMessage (charge);
        const auto type = typeDe (message);
        if (type == types::regler || type == types::bienvenue || ! membre.autreMessage)
        {
            membre.traiterMessage (message);
            return true;
        }
        return livrer ([this, message] { membre.traiterMessage (message); });
    }

private:
    Membre& membre;
};

Membre::Membre (const juce::String& p, const juce::String& r, const juce::String& v) : Membre (p, r, v, Delais {}) {}

Membre::Membre (const juce::String& p, const juce::String& r, const juce::String& v, Delais d)
    : juce::Thread ("Reseau Mirelda"), plugin (p), role (r), version (v),
      id (juce::Uuid().toString()), delais (d)
{
    relais.armer();
}

Membre::~Membre()
{
    relais.couper();
    signalThreadShouldExit();
    arret.signal();
    notify();
    // Every wait of the thread is bounded (a connection attempt, a send, a period), so it ends
    // soon after it is told to. It is joined however long that takes on a loaded machine: the
    // framework's time-out would kill it by force, which takes the whole host down.
    stopThread (-1);

    std::unique_ptr<Connexion> derniere;
    const std::lock_guard<std::mutex> garde (verrou);
    derniere = std::move (connexion);
}

void Membre::run()
{
    // The first search comes at once. After a loss, or a search that found nobody, the wait
    // doubles from one period up to `rechercheMax`: a leader that restarts is found again soon,
    // and one that takes members and drops them at once is not hammered. Only the destructor
    // cuts this wait short: a loss reported late must not.
    int attente = delais.periode;
    while (! threadShouldExit())
    {
        if (chercherChef())
        {
            const auto debut = std::chrono::steady_clock::now();
            servir();
            if (std::chrono::steady_clock::now() - debut >= std::chrono::milliseconds (delais.rechercheMax))
                attente = delais.periode;
        }
        arret.wait (attente);
        attente = std::min (2 * attente, delais.rechercheMax);
    }
}

bool Membre::chercherChef()
{
    {
        // A lost connection's reader ends here, outside the lock the message thread sends under.
        std::unique_ptr<Connexion> ancienne;
        {
            const std::lock_guard<std::mutex> garde (verrou);
            ancienne = std::move (connexion);
        }
    }

    const auto uid = (std::uint32_t)::geteuid();
    const int base = lirePort();
    for (int port = base; port < base + nbPorts; ++port)
    {
        if (threadShouldExit())
            return false;

        // Only a port where a socket of this user listens is tried: a member without a leader
        // makes no connection attempt at all, and another account's leader is passed by without
        // being touched. The kernel is asked about that one port, which costs the same however
        // many sockets the machine holds.
        if (const auto proprietaire = proprietaireEcoute (port); ! proprietaire || *proprietaire != uid)
            continue;

        // The owners are checked again on the connection itself, before a byte of it is read:
        // the listener may have changed hands since.
        auto socket = std::make_unique<juce::StreamingSocket>();
        if (! socket->connect (hoteLocal, port, delais.connexion) || ! chefDeCetUtilisateur (socket->getRawSocketHandle(), delais.connexion))
            continue;

        auto nouvelle = std::make_unique<Connexion> (*this);
        nouvelle->initialiseWithSocket (std::move (socket));

        // "bonjour" goes first, with the track name of the moment: the lock keeps a "piste" from
        // slipping in before it or being dropped between the two.
        const std::lock_guard<std::mutex> garde (verrou);
        const auto bonjour = composerBonjour (piste);
        derniersParametres = texteJson (bonjour.getProperty ("parametres", {}));
        connexion = std::move (nouvelle);
        connexion->sendMessage (versOctets (bonjour));
        return true;
    }
    return false;
}

void Membre::servir()
{
    using Horloge = std::chrono::steady_clock;
    const auto periode = std::chrono::milliseconds (delais.periode);
    auto prochainRapport = Horloge::now();
    auto prochainLot = Horloge::now();

    while (! threadShouldExit() && estConnecte())
    {
        const auto maintenant = Horloge::now();
        if (maintenant >= prochainRapport)
        {
            rapporter();
            prochainRapport = maintenant + periode;
        }
        if (maintenant >= prochainLot && livrerDemandes())
            prochainLot = maintenant + periode;

        auto reveil = prochainRapport;
        if (! demandes.vide() && ! lotEnCours)
            reveil = std::min (reveil, prochainLot);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (reveil - Horloge::now()).count();
        wait ((int) std::max<long long> (1, ms + 1));
    }

    // Requests that came just before the loss are still the leader's last word.
    livrerDemandes();
}

bool Membre::livrerDemandes()
{
    // One batch at a time: the one on its way takes every request that arrives until it runs.
    if (demandes.vide() || lotEnCours)
        return false;

    lotEnCours = true;
    const bool poste = relais.poster ([this] {
        appliquerDemandes();
        lotEnCours = false;
        notify();
    });
    if (! poste)
        lotEnCours = false;
    return poste;
}

void Membre::rapporter()
{
    if (! lireParametres)
        return;

    const auto rapport = lireParametres();
    const auto texte = texteJson (rapport);
    if (texte != derniersParametres)
    {
        derniersParametres = texte;
        envoyer (messageParametres (rapport));
    }
}

bool Membre::estConnecte() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return connexion != nullptr && connexion->isConnected();
}

void Membre::envoyer (const juce::var& message)
{
    const auto octets = versOctets (message);
    const std::lock_guard<std::mutex> garde (verrou);
    if (connexion != nullptr)
        connexion->sendMessage (octets);
}

void Membre::changerPiste (const juce::String& nom)
{
    {
        const std::lock_guard<std::mutex> garde (verrou);
        if (nom == piste)
            return;
        piste = nom;
    }
    envoyer (messagePiste (nom));
}

juce::var Membre::messageBonjour()
{
    juce::String pisteActuelle;
    {
        const std::lock_guard<std::mutex> garde (verrou);
        pisteActuelle = piste;
    }
    return composerBonjour (pisteActuelle);
}

juce::var Membre::composerBonjour (const juce::String& pisteActuelle)
{
    auto message = nouveauMessage (types::bonjour);
    auto* objet = message.getDynamicObject();
    objet->setProperty ("id", id);
    objet->setProperty ("plugin", plugin);
    objet->setProperty ("role", role);
    objet->setProperty ("version", version);
    objet->setProperty ("piste", pisteActuelle);
    objet->setProperty ("logiciel", logiciel);
    objet->setProperty ("parametres", lireParametres ? lireParametres() : juce::var (juce::Array<juce::var>()));
    return message;
}

void Membre::traiterMessage (const juce::var& message)
{
    const auto type = typeDe (message);
    if (type == types::regler)
    {
        if (const auto reglage = lireReglage (message))
        {
            demandes.deposer (*reglage);
            notify();
        }
    }
    else if (type != types::bienvenue && autreMessage)
        autreMessage (message);
}

void Membre::appliquerDemandes()
{
    for (const auto& demande : demandes.prendre())
        if (const auto& rappel = demande.brut ? reglerBrut : regler)
            rappel (demande.parametre, demande.nombre);
}
}
