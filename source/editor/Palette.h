#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's colours (ARGB, alpha in the top byte). The window background, the header texts
    and the tooltips follow the theme; the faceplate, knobs, buttons and meters hold the same
    values in both palettes, so the hardware looks the same in a dark or a light room. */
struct Palette
{
    juce::Colour fond;         // editor background
    juce::Colour contour;      // tooltip outline in light mode
    juce::Colour texte;        // Auto message line; tooltip text in light mode
    juce::Colour texteDiscret; // header subtitle and status line
    juce::Colour ombre;        // drop shadow of the Auto key
    juce::Colour logoTexte;    // the logo's three colours
    juce::Colour logoMarqueA;
    juce::Colour logoMarqueB;
    juce::Colour fondBulle;     // tooltip background in light mode
    juce::Colour plaqueHaut;    // faceplate gradient, top
    juce::Colour plaqueBas;     // faceplate gradient, bottom
    juce::Colour plaqueBord;    // faceplate lines
    juce::Colour encre;         // dark ink on the faceplate
    juce::Colour encreDiscrete; // secondary ink on the faceplate
    juce::Colour ecran;         // meter windows, Auto progress track
    juce::Colour barreNiveau;   // IN and OUT bars
    juce::Colour accentClip;    // CLIP meter, ghost-peak panel, Delta lamp
    juce::Colour accentLimit;   // LIMIT meter, Auto lamp and progress
    juce::Colour alerte;        // the meter panel's alert colour
};

extern const Palette paletteSombre;
extern const Palette paletteClaire;

/** The palette every editor of the process draws with; the editor that applied a theme last
    sets it. Message thread only. */
extern const Palette* paletteCourante;

/** Black and white at an alpha byte: the shadows, rims and highlights that look the same over
    either palette. */
inline juce::Colour noir (int alpha) { return juce::Colours::black.withAlpha (static_cast<juce::uint8> (alpha)); }
inline juce::Colour blanc (int alpha) { return juce::Colours::white.withAlpha (static_cast<juce::uint8> (alpha)); }
