#include "chef/Ecoute.h"

#include "chef/Sortie.h"
#include "reseau/Port.h"
#include "reseau/SocketsLocaux.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace chef
{
using namespace mirelda::reseau;

namespace
{
/** Why `port` could not be taken, and what that means for the instances, which go to the first
    port where a program of their own user listens. */
juce::String raison (int port)
{
    if (const auto uid = proprietaireEcoute (port))
        return *uid == (std::uint32_t)::geteuid()
                   ? "port " + juce::String (port) + " is held by another program of yours (another leader?): instances stop at the first port they reach"
                   : "port " + juce::String (port) + " is held by another user's program, which instances pass by";
    return "port " + juce::String (port) + " cannot be listened on";
}

/** The account `uid` as the refusal names it: its number, and its name when it has one. */
juce::String compte (std::uint32_t uid)
{
    passwd entree {}, *trouvee = nullptr;
    char tampon[4096];
    const bool nomme = ::getpwuid_r ((uid_t) uid, &entree, tampon, sizeof (tampon), &trouvee) == 0 && trouvee != nullptr;
    return "user " + juce::String (uid) + (nomme ? " (" + juce::String::fromUTF8 (entree.pw_name) + ")" : juce::String());
}
}

Ecoute::Ecoute()
{
    // Said once per account: a process that comes back every few seconds must not bury the
    // output under the same line.
    leader.surRefus = [this] (std::optional<std::uint32_t> uid) {
        const auto note = (uid ? "refused a connection from " + compte (*uid) : juce::String ("refused a connection whose user could not be known"))
                          + ": only your own instances are listed";
        if (refus.addIfNotAlreadyThere (note))
            outils::ecrireRemarque (note);
    };
}

bool Ecoute::ecouter (juce::String& erreur, juce::String& avis)
{
    // lirePort falls back on the default for a base whose six ports do not all exist: say so
    // here, where the user can act, rather than listen where nobody was told to look.
    if (const char* variable = std::getenv ("MIRELDA_PORT_ESSAI"); variable != nullptr && entierAtoi (variable) > portBaseMax)
    {
        erreur = "MIRELDA_PORT_ESSAI=" + juce::String (variable) + " leaves ports above 65535: the base port must be at most "
                 + juce::String (portBaseMax);
        return false;
    }

    // Members connect to the first port where a leader of their user listens.
    const int base = lirePort();
    juce::StringArray pris;
    for (int p = base; p < base + nbPorts; ++p)
    {
        if (leader.beginWaitingForSocket (p, hoteLocal))
        {
            if (! pris.isEmpty())
                avis = pris.joinIntoString ("; ") + "; listening on " + juce::String (p);
            outils::ecrireDetail ("listening on " + juce::String (hoteLocal) + ":" + juce::String (p));
            return true;
        }
        pris.add (raison (p));
    }
    erreur = "ports " + juce::String (base) + " to " + juce::String (base + nbPorts - 1) + " are all taken: "
             + pris.joinIntoString ("; ");
    return false;
}

bool Ecoute::rassembler (outils::Boucle& boucle, double secondes, int nbInstances, juce::String& erreur)
{
    juce::String avis;
    if (! ecouter (erreur, avis))
        return false;
    if (avis.isNotEmpty())
        outils::ecrireRemarque (avis);
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    boucle.tournerJusqua ([&] { return nbInstances > 0 && (int) leader.lireMembres().size() >= nbInstances; },
                          juce::roundToInt (secondes * 1000.0));
    const auto n = (int) leader.lireMembres().size();
    outils::ecrireDetail (juce::String (n) + (n == 1 ? " instance" : " instances") + " after "
                          + juce::String ((juce::Time::getMillisecondCounterHiRes() - debut) / 1000.0, 1) + " s");
    return true;
}
}
