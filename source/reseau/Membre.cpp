#include "reseau/Membre.h"

#include "reseau/Messages.h"
#include "reseau/Port.h"

namespace mirelda::reseau
{
class Membre::Connexion : public Liaison
{
public:
    explicit Connexion (Membre& m) : Liaison (m.rappelsSurFilMessages), membre (m) {}
    ~Connexion() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { membre.connecte = false; }
    void messageReceived (const juce::MemoryBlock& message) override { membre.traiterMessage (lireMessage (message)); }

private:
    Membre& membre;
};

Membre::Membre (const juce::String& p, const juce::String& r, const juce::String& v)
    : juce::Thread ("Reseau Mirelda"), plugin (p), role (r), version (v),
      id (juce::Uuid().toString())
{
}

Membre::~Membre()
{
    signalThreadShouldExit();
    notify();
    stopThread (3000);

    const std::lock_guard<std::mutex> garde (verrou);
    connexion.reset();
}

void Membre::run()
{
    while (! threadShouldExit())
    {
        if (connecte)
        {
            if (lireParametres)
            {
                const auto rapport = lireParametres();
                const auto texte = texteJson (rapport);
                if (texte != derniersParametres)
                {
                    derniersParametres = texte;
                    envoyer (messageParametres (rapport));
                }
            }
            wait (attenteConnecteMs);
        }
        else
        {
            wait (chercherChef() ? attenteConnecteMs : attenteRechercheMs);
        }
    }
}

bool Membre::chercherChef()
{
    const int base = lirePort();
    for (int p = base; p < base + nbPorts && ! threadShouldExit(); ++p)
    {
        auto nouvelle = std::make_unique<Connexion> (*this);
        if (! nouvelle->connectToSocket (hoteLocal, p, delaiConnexionMs))
            continue;

        const std::lock_guard<std::mutex> garde (verrou);
        connexion = std::move (nouvelle);
        connecte = true;
        derniersParametres.clear();
        break;
    }

    if (! connecte)
    {
        const std::lock_guard<std::mutex> garde (verrou);
        connexion.reset();
        return false;
    }

    const auto bonjour = messageBonjour();
    derniersParametres = texteJson (bonjour.getProperty ("parametres", {}));
    const auto octets = versOctets (bonjour);

    const std::lock_guard<std::mutex> garde (verrou);
    if (connexion != nullptr)
        connexion->sendMessage (octets);
    return true;
}

void Membre::envoyer (const juce::var& message)
{
    const auto octets = versOctets (message);
    const std::lock_guard<std::mutex> garde (verrou);
    if (connexion != nullptr && connecte)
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
    auto message = nouveauMessage (types::bonjour);
    auto* objet = message.getDynamicObject();
    objet->setProperty ("id", id);
    objet->setProperty ("plugin", plugin);
    objet->setProperty ("role", role);
    objet->setProperty ("version", version);
    {
        const std::lock_guard<std::mutex> garde (verrou);
        objet->setProperty ("piste", piste);
    }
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
            const auto& rappel = reglage->brut ? reglerBrut : regler;
            if (rappel)
                rappel (reglage->parametre, reglage->nombre);
        }
    }
    else if (type != types::bienvenue && autreMessage)
        autreMessage (message);
}
}
