#include "autoreglage/Auto.h"
#include "autoreglage/Capture.h"

#include "parametres/Parametres.h"
#include "parametres/TexteFrancais.h"

#include <cmath>

namespace mirelda::autoreglage
{
namespace
{
constexpr double secondesMinimum = 2.0;
constexpr double limiteEcouteSecondes = 25.0;
}

Auto::~Auto()
{
    stopTimer();

    // A running analysis reads `tamponAnalyse` and writes `resultat`: wait for it.
    if (fil.joinable())
        fil.join();
}

void Auto::clic (juce::AudioProcessorValueTreeState& parametres)
{
    etatParametres = &parametres;

    switch (etat.load())
    {
        case Repos:
        case Echec:
            if (lireCapacite() == 0 || ! analyse)
            {
                echouer (texteUtf8 ("le plugin n'est pas encore prêt : relance la lecture"));
                return;
            }

            positionCapture.exchange (0);
            annoncer ({});
            debutEcoute = horloge();
            etat.store (Ecoute);
            captureEnCours.store (true);
            startTimer (periodeMs);
            return;

        case Ecoute:
            captureEnCours.store (false);
            etat.store (Repos);
            stopTimer();
            annoncer (texteUtf8 ("Auto arrêté."));
            return;

        case Applique:
            appliquer (avant);
            avant.clear();
            etat.store (Repos);
            annoncer (texteUtf8 ("Réglages d'avant l'Auto remis."));
            return;

        default: // Calcul: the click waits for the analysis to end.
            return;
    }
}

void Auto::timerCallback()
{
    switch (etat.load())
    {
        case Ecoute: finirEcoute(); return;
        case Calcul: recevoirResultat(); return;
        default: stopTimer(); return;
    }
}

void Auto::finirEcoute()
{
    const auto ecouteSecondes = (horloge() - debutEcoute) / 1000.0;

    if (lirePosition() < lireCapacite() && ecouteSecondes < limiteEcouteSecondes)
        return;

    // From here on, samples that a block still running on the audio thread appends lie beyond
    // the position read below and are left out.
    captureEnCours.exchange (false);

    // The worker of the previous analysis was joined when its result came in; this only makes
    // sure none still reads `tamponAnalyse` while it is overwritten.
    if (fil.joinable())
        fil.join();

    bool assezEntendu = false;
    double taux = 0.0;
    {
        // A preparation on another thread may resize the capture (and zero the position) at any
        // time: read the position, the rate and the samples in one piece.
        const std::lock_guard<std::mutex> garde (verrou);
        const int n = std::min (positionCapture.load (std::memory_order_acquire), tamponCapture.getNumSamples());
        taux = tauxCapture;
        assezEntendu = n >= (int) (taux * secondesMinimum);

        if (assezEntendu)
        {
            const int nbCanaux = tamponCapture.getNumChannels();
            tamponAnalyse.setSize (nbCanaux, n, false, false, true);

            for (int canal = 0; canal < nbCanaux; ++canal)
                tamponAnalyse.copyFrom (canal, 0, tamponCapture.getReadPointer (canal), n);
        }
    }

    if (! assezEntendu)
    {
        echouer (texteUtf8 ("je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto"));
        return;
    }

    etat.store (Calcul);

    // A system out of threads refuses the worker: the user learns that the analysis failed,
    // instead of an exception leaving the timer and Auto waiting for ever.
    try
    {
        fil = lancerFil ([this, taux] { travailler (taux); });
    }
    catch (...)
    {
        echouer (texteUtf8 ("le calcul a échoué"));
    }
}

void Auto::travailler (double taux)
{
    Resultat r;

    // The one place where the analysis's exceptions stop: the user only learns that it failed.
    try
    {
        r = analyse (tamponAnalyse, taux);
    }
    catch (...)
    {
        r = Resultat {};
        r.erreur = texteUtf8 ("le calcul a échoué");
    }

    resultat = std::move (r);
    resultatPret.store (true);
}

void Auto::recevoirResultat()
{
    if (! resultatPret.load())
        return;

    fil.join();
    resultatPret.store (false);

    if (resultat.erreur.isNotEmpty())
    {
        echouer (resultat.erreur);
        return;
    }

    // Remember the values as they stand now, not at the click: a knob moved during the
    // listening is what the undo must give back.
    avant.clear();

    if (etatParametres != nullptr)
    {
        for (const auto& reglage : resultat.reglages)
        {
            if (auto* parametre = etatParametres->getParameter (reglage.first))
            {
                const auto& plage = parametre->getNormalisableRange();
                const auto normalisee = juce::jlimit (0.0f, 1.0f, parametre->getValue());
                avant.emplace_back (reglage.first, plage.snapToLegalValue (plage.convertFrom0to1 (normalisee)));
            }
        }
    }

    appliquer (resultat.reglages);
    annoncer (resultat.explication);
    etat.store (Applique);
    stopTimer();
}

void Auto::appliquer (const std::vector<std::pair<juce::String, float>>& reglages)
{
    if (etatParametres == nullptr)
        return;

    for (const auto& [id, valeur] : reglages)
        if (auto* parametre = etatParametres->getParameter (id))
            ecrireParametre (*parametre, valeur);
}

void Auto::echouer (const juce::String& raison)
{
    captureEnCours.exchange (false);
    annoncer ("Auto : " + raison + ".");
    etat.store (Echec);
    stopTimer();
}

void Auto::annoncer (const juce::String& nouveau)
{
    const std::lock_guard<std::mutex> garde (verrou);
    message = nouveau;
}

juce::String Auto::lireMessage() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return message;
}

Auto::Etat Auto::lireEtat() const noexcept { return (Etat) etat.load(); }

int Auto::lirePosition() const noexcept { return positionCapture.load (std::memory_order_acquire); }

int Auto::lireCapacite() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return tamponCapture.getNumSamples();
}

void Auto::capturer (const juce::AudioBuffer<float>& bloc) noexcept
{
    if (! captureEnCours.load())
        return;

    // The audio thread never runs during a preparation, so the capture's size is stable here.
    int position = positionCapture.load (std::memory_order_acquire);
    const int nombre = ajouterBloc (tamponCapture, position, bloc);
    if (nombre == 0)
        return;

    // A stop and a new click may both land while this block is being copied: the new listening
    // has set the position back to 0, and this block's stale position must not overwrite it.
    if (! positionCapture.compare_exchange_strong (position, position + nombre, std::memory_order_release,
                                                   std::memory_order_relaxed))
        return;
    if (position + nombre >= tamponCapture.getNumSamples())
        captureEnCours.exchange (false);
}

void Auto::dimensionnerCapture (double tauxEchantillonnage, int nbCanauxEntree)
{
    const std::lock_guard<std::mutex> garde (verrou);

    const int nbCanaux = juce::jlimit (1, 2, nbCanauxEntree);
    const int capacite = capaciteCapture (tauxEchantillonnage);
    const bool tailleChange = nbCanaux != tamponCapture.getNumChannels() || capacite != tamponCapture.getNumSamples();

    if (std::abs (tauxEchantillonnage - tauxCapture) <= 0.5 && ! tailleChange)
        return;

    captureEnCours.exchange (false);

    if (tailleChange)
        tamponCapture.setSize (nbCanaux, capacite);

    tauxCapture = tauxEchantillonnage;
    positionCapture.store (0);
}
}
