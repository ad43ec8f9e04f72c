#pragma once

#include "hote/rapport/CourbesMoteur.h"
#include "hote/rapport/Releves.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace hote
{
class Transaction;

/** What the picture of one file shows. */
struct DonneesImage
{
    juce::String nom;                      // the file's name, in the title
    const Releves* entree = nullptr;       // the input's figures and series; its length is the time axis
    const Releves* sortie = nullptr;       // the output's; none: the loudness-only picture of an analysis
    const CourbesMoteur* moteur = nullptr; // the engine's reductions, shown with the output
    // The figures of the title, as the report gives them (its integrated loudness is the
    // plug-in's meter's, which the series' own meter only comes near): the output's with one.
    ResultatsReleves chiffresEntree, chiffresSortie;
    std::optional<double> cible;   // the target loudness, LUFS: a line over the short-term curves
    std::optional<double> plafond; // the ceiling, dBTP: a line over the envelopes
};

inline constexpr int largeurImage = 1600, hauteurImage = 900;

/** Where the picture draws each panel's curves. Without an output only the input's envelope
    and the loudness are shown, and the other two zones are empty. */
struct MiseEnPageImage
{
    explicit MiseEnPageImage (bool avecSortie);
    juce::Rectangle<float> enveloppeEntree, enveloppeSortie, reductions, sonie;
};

/** The key figures under the title: the integrated loudness, the true peak and the loudness
    range (the output's after the input's where there is one), and the duration in minutes and
    seconds. */
juce::String chiffresTitre (const DonneesImage& donnees, double duree);

/** How many columns the measures of a picture need: one a pixel of its plots. */
int colonnesImage();

/** The row of a peak level in an envelope's zone, -36 dBFS at its bottom to +6 at its top. */
float yNiveau (juce::Rectangle<float> zone, double dbfs);

/** The row of a loudness in the loudness zone, -45 LUFS at its bottom to 0 at its top. */
float ySonie (juce::Rectangle<float> zone, double lufs);

/** Draws the picture of a file, largeurImage x hauteurImage, on the plug-in's faceplate with its
    screens, colours, faces and French words: the title with the file's name and its key figures,
    the envelopes of the input and output (their largest |sample| per column, dBFS) under the
    ceiling line, the CLIP and LIMIT reductions over time, and the short-term loudness with the
    target line, over a time axis in minutes and seconds. Writes it as a PNG, whole or not at all,
    alone or as one file of a transaction. */
juce::Result dessinerRapport (const DonneesImage& donnees, const juce::File& png, Transaction* transaction = nullptr);
}
