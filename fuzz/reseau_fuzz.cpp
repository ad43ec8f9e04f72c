// libFuzzer target over what a peer's bytes reach: the frame reader, the message reader, and
// the member's and the leader's handlers. No socket is opened and no thread is started.
//
// Input: byte 0 gives n = byte % 8, the next n bytes give the sizes of the pieces the stream is
// fed in (byte + 1, cycled; n = 0 feeds it whole), and the rest is the stream. The whole input
// is also read as one payload, so plain JSON seeds reach the handlers without a frame.

#include "reseau/Chef.h"
#include "reseau/Membre.h"
#include "reseau/Messages.h"
#include "reseau/Trame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

using namespace mirelda::reseau;

namespace
{
using Octets = std::vector<std::uint8_t>;

// The property the handlers protect: a parameter never receives a NaN or an infinity.
void verifierFini (const juce::String&, float nombre)
{
    if (! std::isfinite (nombre))
        __builtin_trap();
}

void verifier (bool condition)
{
    if (! condition)
        __builtin_trap();
}

struct Lecture
{
    std::vector<Octets> charges;
    bool refus = false;
};

// What the reader must deliver for a whole stream, read frame by frame from its description in
// Trame.h: the payloads of the complete frames, and a refusal at the first bad header.
Lecture attendu (const std::uint8_t* flux, std::size_t taille)
{
    Lecture l;
    std::size_t pos = 0;
    while (taille - pos >= tailleEntete)
    {
        const auto magique = juce::ByteOrder::littleEndianInt (flux + pos);
        const auto longueur = juce::ByteOrder::littleEndianInt (flux + pos + 4);
        if (magique != enteteMagique || longueur > tailleMaxMessage)
        {
            l.refus = true;
            break;
        }
        if (taille - pos - tailleEntete < longueur)
            break;
        if (longueur > 0)
            l.charges.emplace_back (flux + pos + tailleEntete, flux + pos + tailleEntete + longueur);
        pos += tailleEntete + longueur;
    }
    return l;
}

// Feeds the stream to a reader in pieces of the given sizes (one piece when there are none).
Lecture lireEnMorceaux (const std::uint8_t* flux, std::size_t taille, const std::uint8_t* tailles, std::size_t nbTailles)
{
    Lecture l;
    LecteurTrames lecteur;
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < taille && ! l.refus; ++k)
    {
        const auto morceau = nbTailles == 0 ? taille : std::min<std::size_t> (tailles[k % nbTailles] + 1u, taille - pos);
        std::size_t lus = 0;
        while (lus < morceau)
        {
            std::size_t pris = 0;
            const auto resultat = lecteur.lire (flux + pos + lus, morceau - lus, pris);
            verifier (pris <= morceau - lus);
            lus += pris;

            if (resultat == LecteurTrames::Resultat::refus)
            {
                l.refus = true;
                break;
            }
            if (resultat == LecteurTrames::Resultat::aSuivre)
            {
                verifier (lus == morceau);
                break;
            }
            const auto charge = lecteur.prendreTrame();
            const auto* debut = static_cast<const std::uint8_t*> (charge.getData());
            l.charges.emplace_back (debut, debut + charge.getSize());
        }
        pos += lus;
    }
    return l;
}

void traiter (const Octets& charge, Membre& membre, Chef& chef, std::size_t rang)
{
    const auto message = lireMessage (juce::MemoryBlock (charge.data(), charge.size()));
    membre.traiterMessage (message);
    membre.appliquerDemandes();

    // The leader uses the client pointer only as its record's key: it is never dereferenced, so
    // distinct addresses that are not clients stand for several members.
    static char cles[3];
    chef.traiterMessage (reinterpret_cast<Chef::Client*> (cles + rang % std::size (cles)), message);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return 0;

    Membre membre ("Orvane", "fuzz", "0");
    membre.regler = verifierFini;
    membre.reglerBrut = verifierFini;
    Chef chef;

    const std::size_t nbTailles = std::min<std::size_t> (donnees[0] % 8u, taille - 1);
    const auto* flux = donnees + 1 + nbTailles;
    const auto tailleFlux = taille - 1 - nbTailles;

    const auto lue = lireEnMorceaux (flux, tailleFlux, donnees + 1, nbTailles);
    const auto modele = attendu (flux, tailleFlux);
    verifier (lue.refus == modele.refus && lue.charges == modele.charges);

    std::size_t rang = 0;
    for (const auto& charge : lue.charges)
        traiter (charge, membre, chef, rang++);
    traiter (Octets (donnees, donnees + taille), membre, chef, rang);
    return 0;
}
