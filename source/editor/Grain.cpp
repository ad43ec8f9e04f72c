#include "editor/Grain.h"

#include "editor/Palette.h"

#include <cmath>
#include <cstdint>

// Brushed-metal grain: one faint light or dark line per pixel row, from a 48-bit linear
// congruential generator restarted at the same seed on every paint, so any partial repaint
// shows exactly the texture around it.
void dessinerGrain (juce::Graphics& g, juce::Rectangle<float> p)
{
    constexpr std::uint64_t masque = (std::uint64_t { 1 } << 48) - 1;
    std::uint64_t etat = 7;
    for (float yy = p.getY() + 1.0f; yy < p.getBottom(); yy += 1.0f)
    {
        etat = (etat * 25214903917ull + 11ull) & masque;
        const float r = juce::jmin (static_cast<float> (static_cast<std::uint32_t> (etat >> 16)) * 0x1p-32f, 0.9999999f);
        const float a = std::abs (r - 0.5f) * 0.035f + 0.015f;
        const auto alpha = a <= 0.0f ? 0 : a >= 1.0f ? 255
                                                     : juce::roundToInt (a * 255.0f);
        g.setColour (r > 0.5f ? blanc (alpha) : noir (alpha));
        g.fillRect (p.getX(), static_cast<float> (static_cast<int> (yy)), p.getWidth(), 1.0f);
    }
}
