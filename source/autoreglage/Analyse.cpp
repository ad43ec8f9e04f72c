/*
 * Turns a captured passage into parameter values and a summary, or into a refusal text. Input
 * loudness and a simulation at zero gain gate the search; decider then simulates further gains,
 * and the one it picks fixes all the settings.
 */
#include "autoreglage/Analyse.h"

#include "autoreglage/Decision.h"
#include "autoreglage/Explication.h"
#include "autoreglage/Simulation.h"
#include "autoreglage/Sonie.h"
#include "parametres/Parametres.h"
#include "parametres/TexteFrancais.h"

#include <algorithm>
#include <cmath>

namespace mirelda::autoreglage
{
namespace
{
Resultat refus (const char* raison)
{
    Resultat r;
    r.erreur = texteUtf8 (raison);
    return r;
}

// No capital or full stop: Auto::echouer puts "Auto : " before the text and "." after it.
const char* const presqueRien =
    "je n'ai presque rien entendu : lance la lecture d'un passage où ça joue, puis clique sur Auto";
const char* const tropPeuDeSon =
    "je n'ai pas entendu assez de son pour mesurer le volume : lance la lecture d'un passage où ça joue, puis clique sur Auto";
}

Resultat analyser (const juce::AudioBuffer<float>& capture, double taux)
{
    if (capture.getNumChannels() < 1)
        return refus (presqueRien);
    const int nbCanaux = std::min (capture.getNumChannels(), 2);
    // Half a second at least, 24000 samples at 48 kHz; a zero rate would make that minimum zero.
    if (taux <= 0.0 || capture.getNumSamples() < (int) (taux * 0.5))
        return refus (presqueRien);

    const auto entree = mesurer (capture, taux);
    Simulateur simulateur (capture, taux, nbCanaux);
    const auto zero = simulateur.simuler (0.0);
    // An infinite loudness would make decider's secant step divide infinity by infinity.
    if (! std::isfinite (zero.sonie) || ! entree.valide || ! std::isfinite (entree.lufs))
        return refus (tropPeuDeSon);

    const auto d = decider (entree.lufs, [&] (double gain) { return simulateur.simuler (gain); });

    Resultat r;
    const auto a = reglagesAuto (d.gain);
    // Auto's undo saves and restores just the ids listed here.
    r.reglages = { { ids::entree, a.entree },
                   { ids::plafond, a.plafond },
                   { ids::caractere, a.caractere },
                   { ids::douceur, a.douceur },
                   { ids::delta, a.delta ? 1.0f : 0.0f } };
    r.explication = expliquer (d);
    return r;
}
}
