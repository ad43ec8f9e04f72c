/*
 * Turns numbers and the Auto controller's state into the French texts the editor shows. The
 * functions keep no state, so a caller can ask again on each repaint or timer tick. Non-ASCII
 * literals go through texteUtf8, because a juce::String built straight from a char pointer expects
 * ASCII.
 */
#include "editor/Legendes.h"

#include "editor/Textes.h"

#include <cmath>

namespace
{
// Halves away from zero, as a person reads a percentage.
juce::String entier (double x) { return juce::String (std::lround (x)); }

// The listening length the countdown starts from, in seconds.
constexpr double secondesEcoute = 6.0;
}

juce::String texteEntree (double decibels) { return "+" + texteDecimal (decibels) + " dB"; }

juce::String textePlafond (double dbtp) { return texteSigne (dbtp) + " dBTP"; }

juce::String texteCaractere (double pourcents)
{
    // Below 0.5 the limit share would round to 0, and above 99.5 the clip share would, so the ends
    // read as words. In between, 30 gives 70 clip and 30 limit.
    if (pourcents < 0.5)
        return "tout au clip";
    if (pourcents > 99.5)
        return "tout au limiteur";
    return entier (100.0 - pourcents) + texteUtf8 (" clip \xc2\xb7 ") + entier (pourcents) + " limit";
}

juce::String texteDouceur (double pourcents) { return entier (pourcents) + " %"; }

juce::String texteNiveau (double decibels)
{
    // A gauge at rest sits at −60, so silence falls under this test and shows the dash.
    return decibels <= -59.0 ? texteUtf8 ("\xe2\x80\x94") : texteSigne (decibels);
}

juce::String texteReduction (double decibels)
{
    // What is taken shows as a negative number; nothing taken, to the tenth of a dB, as a bare "0".
    const auto texte = texteNombre (-decibels, 1);
    // Tests the formatted text rather than the number, so the rounding to one decimal has already
    // happened.
    return texte.startsWith (texteUtf8 (signeMoins)) ? texte : juce::String ("0");
}

juce::String texteEtat (double clipMaintien, double limitMaintien, int nbEtages, int latence, double tauxEchantillonnage,
                        bool delta)
{
    // 240 samples at 48000 Hz give 240 × 1000 / 48000 = 5 ms; the test keeps a zero rate out of
    // the division.
    const double retardMs = tauxEchantillonnage > 0.0 ? latence * 1000.0 / tauxEchantillonnage : 5.0;
    // The factor is a power of two: 3 stages show as ×8. One literal is split after \xa9 because
    // the c that follows is a hex digit and would be read into the escape.
    auto texte = "Clip " + texteReduction (clipMaintien) + texteUtf8 (" dB \xc2\xb7 Limit ") + texteReduction (limitMaintien)
                 + texteUtf8 (" dB \xc2\xb7 sur\xc3\xa9"
                              "chantillonn\xc3\xa9 \xc3\x97")
                 + juce::String (1 << nbEtages)
                 + texteUtf8 (" \xc2\xb7 retard de ") + texteDecimal (retardMs) + " ms, " + texteUtf8 ("compens\xc3\xa9 par ton logiciel");
    if (delta)
        return texteUtf8 ("DELTA : tu n'entends que ce que Orvane retire \xc2\xb7 ") + texte;
    return texte;
}

juce::String texteDepassements (int depassements)
{
    return "sur " + juce::String (depassements) + (depassements < 2 ? texteUtf8 (" d\xc3\xa9passement du plafond") : texteUtf8 (" d\xc3\xa9passements du plafond"));
}

float progressionAuto (int position, int capacite)
{
    return capacite > 0 ? static_cast<float> (position) / static_cast<float> (capacite) : 0.0f;
}

// Counts characters, not bytes: "ANNULER L'AUTO" has 14 and takes 10.5, while "CALCUL…" has 7 and
// takes 12.5.
float hauteurLegendeAuto (const juce::String& legende) { return legende.length() <= 12 ? 12.5f : 10.5f; }

juce::String legendeAuto (mirelda::autoreglage::Auto::Etat etat, int position, int capacite)
{
    using Etat = mirelda::autoreglage::Auto::Etat;
    switch (etat)
    {
        case Etat::Ecoute:
        {
            const double p = progressionAuto (position, capacite);
            // Rounds up, so the last second reads 1 and only a full capture gives 0: half full is
            // 0.5 × 6 = 3, and 90 % full is 0.6, shown as 1.
            const auto restantes = static_cast<int> (std::ceil ((1.0 - p) * secondesEcoute));
            if (restantes <= 0)
                return texteUtf8 ("CALCUL\xe2\x80\xa6");
            // No sample has arrived yet, so the user is asked to start playback instead of seeing
            // a countdown that stands still.
            if (position == 0)
                return texteUtf8 ("LANCE LA LECTURE\xe2\x80\xa6");
            return texteUtf8 ("\xc3\x89"
                              "COUTE\xe2\x80\xa6 ")
                   + juce::String (restantes) + " s";
        }
        case Etat::Calcul: return texteUtf8 ("CALCUL\xe2\x80\xa6");
        case Etat::Applique: return "ANNULER L'AUTO";
        case Etat::Repos:
        case Etat::Echec:
        default: return "AUTO";
    }
}
