/*
 * Builds the two colour sets the editor can draw with and the pointer that selects one. Both go
 * through the same helper, which takes the theme's colours as arguments and appends the shared
 * faceplate constants itself.
 */
#include "editor/Palette.h"

namespace
{
// The faceplate and everything on it: identical in both themes.
constexpr juce::uint32 plaqueHaut = 0xffe9ecf0, plaqueBas = 0xffaab1bb, plaqueBord = 0xff8d95a0, encre = 0xff1e293b,
                       encreDiscrete = 0xff475569, ecran = 0xff0b0f14, barreNiveau = 0xffe2e8f0, accentClip = 0xffffb020,
                       accentLimit = 0xff7dd3fc, alerte = 0xffef4444;

// The list fills Palette by position, and every field has the same type: swapping two entries, or
// reordering the struct alone, still compiles but exchanges colours.
Palette palette (juce::uint32 fond, juce::uint32 contour, juce::uint32 texte, juce::uint32 texteDiscret, juce::uint32 ombre,
                 juce::uint32 logoTexte, juce::uint32 logoMarqueA, juce::uint32 logoMarqueB, juce::uint32 fondBulle)
{
    using C = juce::Colour;
    return { C (fond), C (contour), C (texte), C (texteDiscret), C (ombre), C (logoTexte), C (logoMarqueA), C (logoMarqueB),
             C (fondBulle), C (plaqueHaut), C (plaqueBas), C (plaqueBord), C (encre), C (encreDiscrete), C (ecran),
             C (barreNiveau), C (accentClip), C (accentLimit), C (alerte) };
}
}

// The dark subtitle is the text colour at alpha 0x8c; the shadows are black at 45 % and 22 %.
const Palette paletteSombre = palette (0xff0a0a0a, 0xff333333, 0xffe8e4dc, 0x8ce8e4dc, 0x73000000,
                                       0xffffffff, 0xfff8fafc, 0xff94a3b8, 0xff141414);
const Palette paletteClaire = palette (0xfff4f3f8, 0xffcbc8d8, 0xff17151f, 0xff6d6a80, 0x38000000,
                                       0xff17151f, 0xff94a3b8, 0xff334155, 0xffffffff);

// Dark until a theme is applied, so drawing code can dereference it without a null check.
const Palette* paletteCourante = &paletteSombre;
